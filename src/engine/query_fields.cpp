/*
 * Describes the fields a stored query returns by binding a select over it, without stepping
 * through any rows.
 */
#include "query_fields.h"

#include "engine/recordset.h"
#include "engine/sql_errors.h"
#include "stored_query.h"

namespace tolvik::db {

Result<QList<FieldDef>> storedQueryFields(const Database& database, const QString& name) {
    const auto query = storedQuery(database, name);
    if (!query) return query.error();
    // Action queries return no rows, so they have no fields to describe.
    if (!returnsRows(query->kind)) return jet::notASelectQuery(query->name);
    return describe(database, QStringLiteral("SELECT * FROM [%1]").arg(query->name));
}

}  // namespace tolvik::db
