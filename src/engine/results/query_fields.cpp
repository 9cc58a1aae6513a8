// Finding a stored query's fields by binding it without running it.

#include "query_fields.h"

#include "common/error_catalog.h"
#include "engine/results/recordset.h"
#include "engine/stored/stored_query.h"

namespace tolvik::engine {

Result<QList<mdb::FieldDef>> storedQueryFields(const mdb::Database& database, const QString& name,
                                               const SnapshotOptions& options) {
    const auto query = storedQuery(database, name);
    if (!query) return query.error();
    if (!returnsRows(query->kind)) return notASelectQuery(query->name);
    return describe(database, QStringLiteral("SELECT * FROM [%1]").arg(query->name), options);
}

}  // namespace tolvik::engine
