/*
 * Presents the database reader to the SQL binder as a catalog. table() looks a name up and returns
 * the table under its stored spelling, with each field's name and type. storedQuery() answers an
 * empty value for a name that is no query, and error 3078 for one that is. rows() opens a table
 * reader and wraps it in a cursor that forwards next() and value() to it.
 */
#include "db/database_catalog.h"

#include "db/table_reader.h"

namespace tolvik::db {

namespace {

class TableRows final : public jet::RowCursor {
public:
    explicit TableRows(std::unique_ptr<TableReader> reader) : reader_(std::move(reader)) {}
    Result<bool> next() override { return reader_->next(); }
    const Value& value(int column) override { return reader_->value(column); }

private:
    std::unique_ptr<TableReader> reader_;
};

}  // namespace

std::optional<jet::TableDef> DatabaseCatalog::table(const QString& name) {
    const qsizetype index = database_.tableIndex(name);
    if (index < 0) return std::nullopt;
    jet::TableDef def;
    // The name is taken from the stored list rather than the argument, so the table keeps the
    // spelling the database gives it.
    def.name = database_.tableNames()[index];
    auto fields = database_.fields(def.name);
    // Fields that cannot be read make the table count as absent, just as an unknown name does.
    if (!fields.ok()) return std::nullopt;
    for (const FieldDef& f : *fields) def.columns.append(jet::ColumnDef{f.name, f.type});
    return def;
}

Result<std::optional<StoredQuery>> DatabaseCatalog::storedQuery(const QString& name) {
    // An empty optional means the name is not a stored query, which is distinct from an error.
    if (database_.queryIndex(name) < 0) return std::optional<StoredQuery>();
    return Error{3078, QStringLiteral("クエリ '%1' の SQL はまだ読み取れません。").arg(name)};
}

Result<std::unique_ptr<jet::RowCursor>> DatabaseCatalog::rows(const QString& table) {
    auto reader = database_.openTable(table);
    if (!reader.ok()) return reader.error();
    return std::unique_ptr<jet::RowCursor>(std::make_unique<TableRows>(std::move(reader.value())));
}

}  // namespace tolvik::db
