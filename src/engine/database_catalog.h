#pragma once

// The SQL engine's view of an open database: the catalog over a real file.

#include "common/cancel_flag.h"
#include "engine/catalog.h"
#include "mdb/database.h"

namespace tolvik::db {

// The SQL engine's view of an open database: its tables, their fields and rows, and its
// stored queries rebuilt into Jet SQL. `cancel`, when given, stops the reading of a stored
// crosstab's headings as it stops the statement that uses the crosstab.
class DatabaseCatalog final : public jet::Catalog {
public:
    explicit DatabaseCatalog(const Database& database, const CancelFlag* cancel = nullptr)
        : database_(database), cancel_(cancel) {}

    Result<std::optional<jet::TableDef>> table(const QString& name) override;
    Result<std::optional<StoredQuery>> storedQuery(const QString& name) override;
    Result<std::unique_ptr<jet::RowCursor>> rows(const QString& table) override;

private:
    const Database& database_;
    const CancelFlag* cancel_;
};

}  // namespace tolvik::db
