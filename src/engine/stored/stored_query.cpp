// Reading a stored query's rows from the query catalog and rebuilding it.

#include "stored_query.h"

#include "common/error_catalog.h"
#include "engine/stored/query_rebuilder.h"
#include "mdb/database.h"
#include "mdb/table_reader.h"

#include <optional>

namespace tolvik::engine {

namespace {

const QString kObjectsTable = QStringLiteral("MSysObjects");
const QString kQueriesTable = QStringLiteral("MSysQueries");
constexpr int kQueryObjectType = 5;

// Column positions of a system table, found by name so that the columns a format version
// adds (such as LvExtra) do not shift the others.
class Columns {
public:
    explicit Columns(const mdb::TableReader& reader) : reader_(reader) {}

    std::optional<int> find(const char* name) const {
        const QList<mdb::FieldDef>& fields = reader_.fields();
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
        return std::nullopt;
    }

private:
    const mdb::TableReader& reader_;
};

std::optional<int> integer(const mdb::Value& value) {
    if (const auto* v = std::get_if<uint8_t>(&value)) return *v;
    if (const auto* v = std::get_if<int16_t>(&value)) return *v;
    if (const auto* v = std::get_if<int32_t>(&value)) return *v;
    return std::nullopt;
}

// Text of a catalog column; Access closes some of these values with NUL characters, which
// belong to the storage and not to the text.
QString text(const mdb::Value& value) {
    const auto* v = std::get_if<QString>(&value);
    if (!v) return QString();
    QString trimmed = *v;
    while (trimmed.endsWith(QChar(0))) trimmed.chop(1);
    return trimmed;
}

QByteArray bytes(const mdb::Value& value) {
    if (const auto* v = std::get_if<QByteArray>(&value)) return *v;
    return QByteArray();
}

// The catalog id of the stored query named exactly `name`.
Result<int> queryObjectId(const mdb::Database& database, const QString& name) {
    auto reader = database.openTable(kObjectsTable);
    if (!reader) return reader.error();
    mdb::TableReader& objects = **reader;
    const Columns columns(objects);
    const auto id = columns.find("Id");
    const auto objectName = columns.find("Name");
    const auto type = columns.find("Type");
    if (!id || !objectName || !type) return unreadableCatalog(kObjectsTable);
    for (;;) {
        auto more = objects.next();
        if (!more) return more.error();
        if (!*more) break;
        if (integer(objects.value(*type)) == kQueryObjectType &&
            text(objects.value(*objectName)) == name) {
            if (const auto found = integer(objects.value(*id))) return *found;
        }
    }
    return noSuchObject(name);
}

// The query catalog rows of query `objectId`, in catalog order.
Result<QList<QueryCatalogRow>> catalogRows(const mdb::Database& database, int objectId) {
    auto reader = database.openTable(kQueriesTable);
    if (!reader) return reader.error();
    mdb::TableReader& queries = **reader;
    const Columns columns(queries);
    const auto id = columns.find("ObjectId");
    const auto attribute = columns.find("Attribute");
    const auto name1 = columns.find("Name1");
    const auto name2 = columns.find("Name2");
    const auto expression = columns.find("Expression");
    const auto flag = columns.find("Flag");
    const auto order = columns.find("Order");
    if (!id || !attribute || !name1 || !name2 || !expression || !flag)
        return unreadableCatalog(kQueriesTable);
    QList<QueryCatalogRow> rows;
    for (;;) {
        auto more = queries.next();
        if (!more) return more.error();
        if (!*more) break;
        if (integer(queries.value(*id)) != objectId) continue;
        QueryCatalogRow row;
        row.attribute = integer(queries.value(*attribute)).value_or(-1);
        row.name1 = text(queries.value(*name1));
        row.name2 = text(queries.value(*name2));
        row.expression = text(queries.value(*expression));
        row.flag = integer(queries.value(*flag));
        if (order) row.order = bytes(queries.value(*order));
        rows << row;
    }
    return rows;
}

Result<StoredQuery> rebuiltFromCatalog(const mdb::Database& database, const QString& catalogName) {
    const auto objectId = queryObjectId(database, catalogName);
    if (!objectId) return objectId.error();
    const auto rows = catalogRows(database, *objectId);
    if (!rows) return rows.error();
    return rebuildStoredQuery(catalogName, *rows);
}

}  // namespace

Result<StoredQuery> storedQuery(const mdb::Database& database, const QString& name) {
    const qsizetype index = database.queryIndex(name);
    if (index < 0) return noSuchObject(name);
    return database.kept<KeptQueries>().find(
        index, [&] { return rebuiltFromCatalog(database, database.queryNames().at(index)); });
}

Result<StoredQuery> KeptQueries::find(qsizetype index, const std::function<Result<StoredQuery>()>& rebuild) {
    {
        const std::lock_guard lock(mutex_);
        if (const auto kept = queries_.constFind(index); kept != queries_.cend()) return *kept;
    }
    // Rebuilt without the lock, so that a long catalog read holds up no other query; two
    // threads that rebuild the same query at once keep the same text.
    Result<StoredQuery> query = rebuild();
    if (query) {
        const std::lock_guard lock(mutex_);
        queries_.insert(index, *query);
    }
    return query;
}

}  // namespace tolvik::engine
