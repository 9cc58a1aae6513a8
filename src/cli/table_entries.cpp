/*
 * Lists a database's user tables and queries as one list, with each query name followed by " *",
 * and answers the fields of an entry from that list. fieldsOfEntry uses the marker to choose the
 * path: an entry without it is looked up as a table, while one with it has the marker removed and
 * its stored SQL described. Both paths end as pairs of field name and numeric type.
 */
#include "table_entries.h"

#include "db/recordset.h"
#include "db/stored/stored_query.h"

namespace tolvik::cli {

namespace {

const QString kQueryMark = QStringLiteral(" *");

bool isSystemObject(const QString& name) {
    // Case-insensitive prefix test, so "MSysObjects" and "msysTemp" are both left out.
    return name.left(4).toUpper() == QLatin1String("MSYS");
}

}  // namespace

QStringList tableEntries(const db::Database& database) {
    QStringList entries;
    for (const QString& name : database.tableNames())
        if (!isSystemObject(name)) entries << name;
    for (const QString& name : database.queryNames())
        if (!isSystemObject(name)) entries << name + kQueryMark;
    return entries;
}

Result<QList<query::FieldEntry>> fieldsOfEntry(const db::Database& database, const QString& entry) {
    Result<QList<db::FieldDef>> fields = [&]() -> Result<QList<db::FieldDef>> {
        if (!entry.endsWith(kQueryMark)) return database.fields(entry);
        // The marker is removed before the lookup, so "Sales *" looks up the stored query "Sales".
        Result<db::StoredQuery> stored = db::storedQuery(database, entry.chopped(kQueryMark.size()));
        if (!stored) return stored.error();
        // The test is case-sensitive; a query whose SQL contains "[forms]" is refused before it is
        // described.
        if (stored->sql.contains(QLatin1String("[forms]")))
            return Error{0, QStringLiteral("このクエリーには画面との連結が含まれている為、処理できません")};
        return db::describe(database, stored->sql);
    }();
    if (!fields) return fields.error();
    QList<query::FieldEntry> entries;
    for (const db::FieldDef& field : *fields)
        entries.append({field.name, static_cast<int16_t>(field.type)});
    return entries;
}

}  // namespace tolvik::cli
