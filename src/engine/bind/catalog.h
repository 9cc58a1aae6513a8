#pragma once

// What the SQL engine needs to know of a database: tables, fields, rows and stored queries.

#include "common/result.h"
#include "engine/stored/stored_query.h"
#include "engine/values/text_order.h"
#include "mdb/value.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tolvik::engine {

// What the SQL engine needs to know of a database's tables and stored queries. The database
// layer answers for real files; tests answer from memory.
struct ColumnDef {
    QString name;
    mdb::TypeCode type = mdb::dbText;
};

struct TableDef {
    QString name;  // as the catalog spells it
    QList<ColumnDef> columns;
};

// The rows of one table, read forward once.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    // Moves to the next row (the first, on the first call); false after the last.
    virtual Result<bool> next() = 0;
    // A field of the current row, by column position.
    virtual const mdb::Value& value(int column) = 0;
};

class Catalog {
public:
    virtual ~Catalog() = default;
    // Names match without regard to case, as the engine's do. Nothing when no table has the
    // name; an error when its definition cannot be read.
    virtual Result<std::optional<TableDef>> table(const QString& name) = 0;
    // Nothing when no stored query has the name; an error when it cannot be read.
    virtual Result<std::optional<StoredQuery>> storedQuery(const QString& name) = 0;
    // Streams the rows of a table that table() knows, by its catalog name.
    virtual Result<std::unique_ptr<RowCursor>> rows(const QString& table) = 0;
    // What text compares, groups and sorts under: the database's sort order. A table linked
    // from another database compares under this one's, as Access compares it.
    virtual TextOrder textOrder() const { return TextOrder(); }
};

}  // namespace tolvik::engine
