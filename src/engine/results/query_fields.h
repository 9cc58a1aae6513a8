#pragma once

// The fields of a stored query (QueryDef.Fields), known without running it.

#include "common/result.h"
#include "engine/results/snapshot_options.h"
#include "mdb/database.h"

#include <QList>
#include <QString>

namespace tolvik::engine {

// The fields of a stored query (QueryDef.Fields): the name and type code of each column its
// rows have, in order, known without running it and without parameter values. A query that
// gives no rows (an action, data-definition or pass-through query) has none: the engine's
// "not a select query" error. A crosstab whose PIVOT lists no headings has a column per
// heading its rows hold, so those are read, with `options` (its moment, its cancel).
Result<QList<mdb::FieldDef>> storedQueryFields(const mdb::Database& database, const QString& name,
                                               const SnapshotOptions& options = {});

}  // namespace tolvik::engine
