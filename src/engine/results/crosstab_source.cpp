// The selects a crosstab runs on: its headings and its rows, read through the engine.

#include "engine/results/crosstab.h"

#include "common/error_catalog.h"
#include "engine/bind/binder.h"
#include "engine/results/recordset.h"
#include "engine/syntax/parser.h"

#include <QStringList>

namespace tolvik::engine {

namespace {

// Crosstabs whose headings are being read on this thread: reading them again means the
// crosstab reads itself.
thread_local QStringList crosstabsInProgress;

class InProgress {
public:
    explicit InProgress(const QString& name) { crosstabsInProgress.append(name); }
    ~InProgress() { crosstabsInProgress.removeLast(); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;
};

Result<QList<mdb::Value>> readHeadings(const Statement& crosstab, Catalog& catalog, const SnapshotOptions& options) {
    auto listed = listedColumnHeadings(crosstab);
    if (!listed) return listed.error();
    if (listed->has_value()) return **listed;
    auto select = columnHeadingsSelect(crosstab);
    if (!select) return select.error();
    auto headings = Recordset::open(catalog, *select, options);
    if (!headings) return headings.error();
    QList<mdb::Value> values;
    for (Recordset& rows = **headings; !rows.eof();) {
        values << rows.value(0);
        if (auto moved = rows.moveNext(); !moved) return moved.error();
    }
    return values;
}

}  // namespace

Result<QString> crosstabRowsSelect(const QString& name, const QString& sql, Catalog& catalog,
                                   const SnapshotOptions& options) {
    if (crosstabsInProgress.contains(name, Qt::CaseInsensitive)) return queryCycle(name);
    const InProgress guard(name);
    auto crosstab = parse(sql);
    if (!crosstab) return crosstab.error();
    // The row headings alone first, so that the crosstab's own faults (parameters among them)
    // are reported for the whole of it and not for the select that finds its headings.
    auto rowHeadings = crosstabSelect(*crosstab, {});
    if (!rowHeadings) return rowHeadings.error();
    auto rowHeadingsStatement = parse(*rowHeadings);
    if (!rowHeadingsStatement) return rowHeadingsStatement.error();
    if (auto bound = bind(*rowHeadingsStatement, catalog, {}); !bound) return bound.error();
    auto headings = readHeadings(*crosstab, catalog, options);
    if (!headings) return headings.error();
    return crosstabSelect(*crosstab, *headings);
}

}  // namespace tolvik::engine
