#pragma once

// The syntax tree of a Jet SQL statement: expressions, selects, unions and crosstabs.

#include "mdb/value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tolvik::engine {

struct Query;

// One node of a Jet SQL expression. begin/end give the node's text in the statement, which
// messages quote.
struct Expr {
    enum Kind {
        Literal,     // value (Null, Boolean, Long, Double, Date, Text)
        Name,        // parts: a, t.a, [t].[a], Forms!f!c (bang set)
        AllColumns,  // the * of Count(*)
        Unary,       // op: "-", "+", "NOT"
        Binary,      // op: arithmetic, comparison, "&", "AND", "OR", "XOR", "EQV", "IMP", "MOD", "\"
        Like,        // args: value, pattern; negated
        IsNull,      // args: value; negated
        Between,     // args: value, low, high; negated
        InList,      // args: value, items...; negated
        InQuery,     // args: value; query; negated
        Exists,      // query; negated
        Quantified,  // args: value; op; quantifier ("ANY", "ALL"); query
        ScalarQuery, // query
        Call,        // name, args
    };
    Kind kind = Literal;
    int begin = 0;
    int end = 0;
    int height = 1;  // levels of nodes below and including this one
    mdb::Value value;
    QStringList parts;
    bool bang = false;
    QString op;
    QString quantifier;
    QString name;
    bool negated = false;
    std::vector<std::unique_ptr<Expr>> args;
    std::shared_ptr<Query> query;
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;        // null for * and t.*
    QString alias;
    QString starSource;  // for t.*: t
    bool star = false;
};

struct FromItem {
    enum Kind { Table, Subquery, Join };
    enum JoinType { Inner, Left, Right };
    Kind kind = Table;
    int begin = 0;
    int end = 0;
    QString name;   // Table
    QString alias;  // Table, Subquery
    std::shared_ptr<Query> query;  // Subquery
    JoinType joinType = Inner;
    std::unique_ptr<FromItem> left, right;  // Join
    ExprPtr on;
};
using FromPtr = std::unique_ptr<FromItem>;

struct Top {
    double count = 0;
    bool percent = false;
};

struct Select {
    int begin = 0;
    int end = 0;
    int fromKeyword = -1;  // where its FROM stands; -1 without one
    bool distinct = false;
    bool distinctRow = false;
    std::optional<Top> top;
    std::vector<SelectItem> items;
    std::vector<FromPtr> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

// A select, or selects joined by UNION [ALL], with the ORDER BY that sorts the whole.
struct Query {
    std::vector<Select> parts;
    std::vector<bool> unionAll;  // between parts[i] and parts[i + 1]
    std::vector<OrderItem> orderBy;
};

// TRANSFORM value SELECT ... PIVOT column [IN (...)]
struct Transform {
    int begin = 0;         // where TRANSFORM stands
    int pivotKeyword = 0;  // where PIVOT stands
    ExprPtr value;
    ExprPtr pivot;
    std::vector<ExprPtr> pivotIn;
};

struct Statement {
    QString text;  // the statement as given; node offsets point into it
    QStringList declaredParameters;
    std::shared_ptr<Query> query;
    std::unique_ptr<Transform> transform;
};

}  // namespace tolvik::engine
