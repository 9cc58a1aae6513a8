// The engine's catalog over an open database: tables, fields and rows read from the file.

#include "database_catalog.h"

#include "engine/results/crosstab.h"
#include "mdb/table_reader.h"

namespace tolvik::engine {

namespace {

class TableRows final : public RowCursor {
public:
    explicit TableRows(std::unique_ptr<mdb::TableReader> reader) : reader_(std::move(reader)) {}
    Result<bool> next() override { return reader_->next(); }
    const mdb::Value& value(int column) override { return reader_->value(column); }

private:
    std::unique_ptr<mdb::TableReader> reader_;
};

}  // namespace

Result<std::optional<TableDef>> DatabaseCatalog::table(const QString& name) {
    const qsizetype index = database_.tableIndex(name);
    if (index < 0) return std::optional<TableDef>();
    TableDef def;
    def.name = database_.tableNames()[index];
    // A table whose definition is damaged is there all the same: its error is the answer.
    auto fields = database_.fields(def.name);
    if (!fields.ok()) return fields.error();
    for (const mdb::FieldDef& f : *fields) def.columns.append(ColumnDef{f.name, f.type});
    return std::optional(std::move(def));
}

Result<std::optional<StoredQuery>> DatabaseCatalog::storedQuery(const QString& name) {
    if (database_.queryIndex(name) < 0) return std::optional<StoredQuery>();
    auto query = engine::storedQuery(database_, name);
    if (!query) return query.error();
    // A crosstab is read through the plain select that gives its rows.
    if (query->kind == QueryKind::Crosstab) {
        auto rows = crosstabRowsSelect(query->name, query->sql, *this, options_);
        if (!rows) return rows.error();
        query->sql = *rows;
    }
    return std::optional<StoredQuery>(std::move(*query));
}

Result<std::unique_ptr<RowCursor>> DatabaseCatalog::rows(const QString& table) {
    auto reader = database_.openTable(table);
    if (!reader.ok()) return reader.error();
    return std::unique_ptr<RowCursor>(std::make_unique<TableRows>(std::move(reader.value())));
}

}  // namespace tolvik::engine
