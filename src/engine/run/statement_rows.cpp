// Choosing where a bound statement is grouped and run.

#include "statement_rows.h"

#include "engine/run/grouped_rows.h"
#include "engine/run/sqlite_connection.h"

namespace tolvik::engine {

Result<std::unique_ptr<ResultRows>> run(Catalog& catalog, const BoundStatement& bound,
                                        const CancelFlag* cancel) {
    if (bound.grouping) {
        auto grouped = GroupedRows::group(catalog, bound, cancel);
        if (!grouped.ok()) return grouped.error();
        // An empty result without an error means the engine did not take the grouping, so control
        // falls through to SQLite. A grouping error is returned, not retried there.
        if (grouped->has_value()) return std::unique_ptr<ResultRows>(std::move(grouped->value()));
    }
    // Reached by every ungrouped statement too; SQLite runs bound.sql under the same cancel flag.
    auto connection = Connection::open(catalog, bound, bound.sql, cancel);
    if (!connection.ok()) return connection.error();
    return std::unique_ptr<ResultRows>(std::move(*connection));
}

}  // namespace tolvik::engine
