#pragma once

// A database's stored queries (QueryDefs), read from its query catalog.

#include "common/result.h"
#include "engine/stored/query_def.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

namespace tolvik::mdb {
class Database;
}  // namespace tolvik::mdb

namespace tolvik::engine {

// The stored query `name` (compared without regard to case) of the database, or error 3078
// when it has none of that name. Rebuilt from the query catalog once per open database and
// kept (KeptQueries).
Result<StoredQuery> storedQuery(const mdb::Database& database, const QString& name);

// The stored queries of one open database (Database::kept), each rebuilt the first time it is
// asked for and kept while the database is open: the file is opened read-only, so its query
// catalog cannot change meanwhile. Workers read the database too, hence the lock. A rebuild
// that fails is not kept, so that it is tried again and says its error again.
class KeptQueries {
public:
    // The query at `index` of the database's queryNames(), from `rebuild` the first time.
    Result<StoredQuery> find(qsizetype index, const std::function<Result<StoredQuery>()>& rebuild);

private:
    std::mutex mutex_;
    QHash<qsizetype, StoredQuery> queries_;
};

}  // namespace tolvik::engine
