#pragma once

// The rows of the query catalog (MSysQueries): what each describes, by its Attribute column.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolvik::engine {

// What a row of the query catalog (MSysQueries) describes, by its Attribute column.
enum class QueryAttribute : int {
    Start = 0,
    Kind = 1,         // Flag: the query kind; Name1: target table; Name2/Expression: target database
    Parameter = 2,    // Name1: name; Flag: declared type code
    SelectFlags = 3,  // Flag: DISTINCT, DISTINCTROW, TOP ... bits; Name1: the TOP count
    SourceDatabase = 4,  // Name1: path of the database the inputs come from; Expression: its type
    Input = 5,        // Name1: table, query or sub-select; Name2: alias; Expression: its database
    Column = 6,       // Expression: value; Name1: alias; Name2: target column; Flag: crosstab role
    Join = 7,         // Name1, Name2: the joined inputs; Expression: ON condition; Flag: join type
    Where = 8,
    GroupBy = 9,      // Flag: crosstab role
    Having = 10,
    OrderBy = 11,     // Name1: "D" for descending
    End = 255,
};

// One row of the query catalog, typed at the edge where the catalog table is read.
struct QueryCatalogRow {
    int attribute = 0;
    QString name1;
    QString name2;
    QString expression;
    std::optional<int> flag;
    QByteArray order;

    bool is(QueryAttribute a) const { return attribute == static_cast<int>(a); }
};

}  // namespace tolvik::engine
