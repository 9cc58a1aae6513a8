#pragma once

// The SQL engine's view of an open database: the catalog over a real file.

#include "engine/bind/catalog.h"
#include "engine/results/snapshot_options.h"
#include "mdb/database.h"

namespace tolvik::engine {

// The SQL engine's view of an open database: its tables, their fields and rows, and its
// stored queries rebuilt into Jet SQL. A stored crosstab's headings are read with `options`,
// those of the statement that uses the crosstab: the same moment for its dates, the same cancel.
class DatabaseCatalog final : public Catalog {
public:
    explicit DatabaseCatalog(const mdb::Database& database, SnapshotOptions options = {})
        : database_(database), options_(std::move(options)) {}

    Result<std::optional<TableDef>> table(const QString& name) override;
    Result<std::optional<StoredQuery>> storedQuery(const QString& name) override;
    Result<std::unique_ptr<RowCursor>> rows(const QString& table) override;
    TextOrder textOrder() const override { return TextOrder::ofSortOrder(database_.sortOrder()); }

private:
    const mdb::Database& database_;
    SnapshotOptions options_;
};

}  // namespace tolvik::engine
