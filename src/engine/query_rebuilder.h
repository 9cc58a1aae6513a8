#pragma once

#include "common/result.h"
#include "query_catalog_row.h"
#include "stored_query.h"

#include <QList>

namespace tolvik::db {

// Rebuilds the stored query `name` from its rows of the query catalog, in catalog order.
// Fails only on rows no version of Access writes (an unknown kind or join type).
Result<StoredQuery> rebuildStoredQuery(const QString& name, const QList<QueryCatalogRow>& rows);

}  // namespace tolvik::db
