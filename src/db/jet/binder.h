#pragma once

#include "common/result.h"
#include "db/jet/ast.h"
#include "db/jet/catalog.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolvik::db::jet {

// A statement made ready for SQLite: the SQL text, the type code and name of every result
// column, and the tables it reads. Table i is read through the virtual table named "t<i>".
struct BoundStatement {
    QString sql;
    QList<ColumnDef> columns;
    QList<TableDef> tables;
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

}  // namespace tolvik::db::jet
