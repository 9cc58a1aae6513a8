#pragma once

// The Access tables a statement reads, offered to SQLite as virtual tables.

#include "common/cancel_flag.h"
#include "engine/bind/catalog.h"
#include "engine/values/text_order.h"

#include <sqlite3.h>

#include <QList>

namespace tolvik::engine {

// The tables a statement reads, each offered to SQLite as a virtual table "t<i>" whose
// columns c0, c1, ... stream the Access table's rows through the catalog; nothing is copied.
struct TableSet {
    Catalog* catalog = nullptr;
    QList<TableDef> tables;
    const CancelFlag* cancel = nullptr;  // polled while rows are passed over unseen by SQLite
    TextOrder order;                     // what text compares under, the table's Like included
    // Whether a table may pass over rows that fail a condition it can check itself; not where
    // another condition could fail on such a row (see BoundStatement::conditionsMayFail).
    bool passesOverRows = true;
};

// Registers the module and creates t0, t1, ... in the temp schema. The set must outlive db.
Result<void> createVirtualTables(sqlite3* db, TableSet* tables);

}  // namespace tolvik::engine
