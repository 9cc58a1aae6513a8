// Listing a database's tables and stored queries and their fields.

#include "table_entries.h"

#include "engine/results/query_fields.h"
#include "engine/stored/stored_query.h"
#include "query/table_entry.h"

namespace tolvik::query {

QStringList tableEntries(const mdb::Database& database) {
    QStringList entries;
    // The system flag is looked up by the name's position in tableNames(). Stored queries are
    // filtered by name only and gain the " *" mark.
    for (qsizetype i = 0; i < database.tableNames().size(); ++i)
        if (!database.isSystemTable(i)) entries << database.tableNames()[i];
    for (const QString& name : database.queryNames())
        if (!mdb::isSystemObjectName(name)) entries << tableEntryText({name, true});
    return entries;
}

QString unreadableEntriesNote(const mdb::Database& database) {
    const int unreadable = database.unreadableCatalogEntries();
    if (unreadable == 0) return {};
    return QStringLiteral("データベースのカタログに読めない項目が %1 件あったため、一覧から除きました").arg(unreadable);
}

Result<QList<FieldEntry>> fieldsOfEntry(const mdb::Database& database, const QString& entry,
                                        const CancelFlag* cancel) {
    // Both branches end in one Result of field definitions, so the conversion below treats tables
    // and queries alike.
    Result<QList<mdb::FieldDef>> fields = [&]() -> Result<QList<mdb::FieldDef>> {
        const TableEntry chosen = parseTableEntry(entry);
        if (!chosen.isQuery) return database.fields(chosen.name);
        Result<engine::StoredQuery> stored = engine::storedQuery(database, chosen.name);
        if (!stored) return stored.error();
        // This is a case-sensitive substring test on the stored SQL text. The refusal carries code
        // 0.
        if (stored->sql.contains(QLatin1String("[forms]")))
            return Error{0, QStringLiteral("このクエリーには画面との連結が含まれている為、処理できません")};
        engine::SnapshotOptions options;
        // Only a stored query's field read receives `cancel`; a table's fields are read without
        // it.
        options.cancel = cancel;
        return engine::storedQueryFields(database, chosen.name, options);
    }();
    if (!fields) return fields.error();
    QList<FieldEntry> entries;
    for (const mdb::FieldDef& field : *fields)
        entries.append({field.name, field.type});
    return entries;
}

Result<std::optional<RestoredSetup>> loadSavedSetup(const mdb::Database& database, const SavedSetup& saved) {
    const QString& entry = saved.query.TableName;
    // An entry the list would not show, such as a system table or a query mark with no such query,
    // yields an empty optional rather than an error.
    if (entry.isEmpty() || !tableEntries(database).contains(entry)) return std::optional<RestoredSetup>();
    const Result<QList<FieldEntry>> fields = fieldsOfEntry(database, entry);
    if (!fields) return fields.error();
    // The QList converts to a filled optional, so restoreSetup takes its with-database path and
    // drops missing fields.
    return restoreSetup(saved, *fields);
}

}  // namespace tolvik::query
