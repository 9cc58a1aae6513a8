#pragma once

// Crosstab queries (TRANSFORM ... PIVOT) run as two plain selects.

#include "common/result.h"
#include "engine/results/snapshot_options.h"
#include "mdb/value.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvik::engine {
class Catalog;
struct Statement;
}

namespace tolvik::engine {

// A crosstab (TRANSFORM value SELECT ... PIVOT heading) runs as two plain selects: one that
// finds the column headings, unless the PIVOT lists them with IN (...), and one that gives
// the rows: the row headings, then one column per column heading holding the value of the
// rows with that heading.

// The headings a PIVOT ... IN (...) list fixes, in their listed order; nothing when the PIVOT
// has no list.
Result<std::optional<QList<mdb::Value>>> listedColumnHeadings(const Statement& crosstab);

// A select of one column whose rows are the distinct column headings in sorted order (Null
// first) among the rows the crosstab reads.
Result<QString> columnHeadingsSelect(const Statement& crosstab);

// The select that gives the crosstab's rows for these column headings.
Result<QString> crosstabSelect(const Statement& crosstab, const QList<mdb::Value>& headings);

// The select that gives the rows of the stored crosstab `name` whose text is `sql`, its column
// headings read through `catalog` when the PIVOT does not list them. Errors are those of the
// crosstab itself (3061 for its parameters, ...); a crosstab whose headings need itself is a
// cycle. The headings are read with `options`, those of the statement that runs the crosstab.
Result<QString> crosstabRowsSelect(const QString& name, const QString& sql, Catalog& catalog,
                                   const SnapshotOptions& options);

// The name of the column a heading gives: "<>" for Null, Yes/No as -1 and 0, numbers and dates
// in the text the CSV file gives them, text as it is.
QString crosstabColumnName(const mdb::Value& heading);

}  // namespace tolvik::engine
