#pragma once

// The catalog tables every Jet 4 database has, with their columns.

#include "mkmdb.h"

#include <string>
#include <vector>

namespace mkmdb::format {

// The catalog tables every Jet 4 database has, with the columns Access gives them.
std::vector<Column> objectsColumns();       // MSysObjects
std::vector<Column> accessControlColumns();  // MSysACEs
std::vector<Column> queriesColumns();        // MSysQueries
std::vector<Column> relationshipsColumns();  // MSysRelationships

inline constexpr const char* kSystemTableNames[] = {"MSysObjects", "MSysACEs", "MSysQueries",
                                                    "MSysRelationships"};

// Object ids of what the catalog lists: tables by their definition page, queries by a number
// of their own.
inline constexpr int32_t kTablesContainer = 0x0F000001;
uint32_t queryObjectId(size_t queryIndex);

struct CatalogEntries {
    std::vector<uint32_t> systemTablePages;  // in kSystemTableNames order
    std::vector<std::pair<std::string, uint32_t>> userTables;
    std::vector<const Database::Query*> queries;
    std::vector<const Database::Link*> links;
    DateTime created;
};

std::vector<Row> objectsRows(const CatalogEntries& entries);
std::vector<Row> accessControlRows(const CatalogEntries& entries);
std::vector<Row> queriesRows(const std::vector<Database::Query>& queries);

}  // namespace mkmdb::format
