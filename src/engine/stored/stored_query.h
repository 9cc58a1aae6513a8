#pragma once

// A database's stored queries (QueryDefs), read from its query catalog.

#include "common/result.h"
#include "engine/stored/query_def.h"

#include <QString>

namespace tolvik::mdb {
class Database;
}  // namespace tolvik::mdb

namespace tolvik::engine {

// The stored query `name` (compared without regard to case) of the database, or error 3078
// when it has none of that name.
Result<StoredQuery> storedQuery(const mdb::Database& database, const QString& name);

}  // namespace tolvik::engine
