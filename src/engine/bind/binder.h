#pragma once

// Binds a parsed Jet SQL statement to a catalog: the SQLite statement it becomes and its column
// types.

#include "common/result.h"
#include "engine/bind/catalog.h"
#include "engine/bind/emitter.h"
#include "engine/syntax/ast.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolvik::engine {

// A grouping the engine does itself, in a hash table, rather than have SQLite sort every row
// by its group: SQLite streams `rowsSql`, whose columns are the group keys and then the
// arguments of the aggregates, and the groups come out in the order SQLite's GROUP BY gives
// them, then sorted by `order`. Planned for a single SELECT without DISTINCT, TOP or HAVING
// whose result columns and sort keys are each a group key or a bare aggregate.
struct HashGrouping {
    struct Aggregate {
        AggregateCall::Kind kind;
        bool collated;  // Max, Min of text: in the engine's text order
        int column;     // of its argument in rowsSql; -1 for Count(*)
    };
    // A group key (index into the keys) or an aggregate (index into aggregates).
    struct Slot {
        bool key;
        int index;
    };
    struct SortKey {
        Slot slot;
        bool collated;
        bool descending;
    };
    QString rowsSql;
    std::vector<bool> textKeys;  // keys that group and sort in the engine's text order
    std::vector<Aggregate> aggregates;
    std::vector<Slot> outputs;  // one per result column
    std::vector<SortKey> order;
};

// A statement made ready for SQLite: the SQL text, the type code and name of every result
// column, and the tables it reads. Table i is read through the virtual table named "t<i>".
struct BoundStatement {
    QString sql;
    QList<ColumnDef> columns;
    QList<TableDef> tables;
    std::optional<HashGrouping> grouping;  // the same statement, for the engine to group itself
    // A WHERE or ON condition calls a function that can fail on a row's value. SQLite then
    // checks every row itself: a table that passed over a row failing one of the conditions
    // would hide the error an earlier condition raises on it.
    bool conditionsMayFail = false;
};

struct BindOptions {
    // Date(), Now() and Time() are fixed when the statement is bound, so that a snapshot
    // read twice gives the same rows.
    double now = 0;
    // Names that are parameters stand for Null instead of failing with 3061: the fields of a
    // query (QueryDef.Fields) are known without the parameters' values.
    bool parametersAsNull = false;
};

// Resolves the names of a parsed statement against the catalog (tables, stored queries read
// through their text, fields, select-list aliases; any other name is a parameter), checks
// grouping and types as the engine does, and writes the SQLite statement.
Result<BoundStatement> bind(const Statement& statement, Catalog& catalog, const BindOptions& options);

}  // namespace tolvik::engine
