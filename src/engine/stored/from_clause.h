#pragma once

// The FROM clause of a stored query, rebuilt from its join rows of the query catalog.

#include "common/result.h"
#include "engine/stored/query_catalog_row.h"

#include <QList>
#include <QStringList>

namespace tolvik::engine {

// The items of a FROM clause, nested as Access nests them: each join row, in catalog order,
// joins the item holding its first input (on the left) with the item holding its second; a
// join whose two inputs already sit in one join adds its condition there. Items no join
// touched come first, in catalog order, then the joins in the order they were made.
Result<QStringList> fromClauseItems(const QList<QueryCatalogRow>& inputs,
                                    const QList<QueryCatalogRow>& joins);

}  // namespace tolvik::engine
