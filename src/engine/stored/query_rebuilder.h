#pragma once

// Rebuilds a stored query's Jet SQL from its rows of the query catalog.

#include "common/result.h"
#include "engine/stored/query_catalog_row.h"
#include "engine/stored/query_def.h"

#include <QList>

namespace tolvik::engine {

// Rebuilds the stored query `name` from its rows of the query catalog, in catalog order.
// Fails only on rows no version of Access writes (an unknown kind or join type).
Result<StoredQuery> rebuildStoredQuery(const QString& name, const QList<QueryCatalogRow>& rows);

}  // namespace tolvik::engine
