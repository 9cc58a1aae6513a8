// Reading MSysComplexColumns and the flat tables behind complex columns.

#include "complex_columns.h"

#include "common/error_catalog.h"

#include <QStringList>

namespace tolvik::mdb {

namespace {

const QString kAttachmentType = QStringLiteral("MSysComplexType_Attachment");
const QString kVersionHistoryTypePrefix = QStringLiteral("MSysComplexTypeVH_");
const QString kAttachmentFileName = QStringLiteral("FileName");

// The first field whose name matches, ignoring case, or -1 when none does.
int columnNamed(const QList<FieldDef>& fields, QStringView name) {
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Only an int32_t value counts; any other kind, including narrower integers, gives nothing.
std::optional<int32_t> integerOf(const Value& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return *number;
    return std::nullopt;
}

// A multi-valued field's value as text: the kinds of value Access lets such a field hold.
QString textOf(const Value& value) {
    // A float keeps 7 significant digits and a double 15; any kind not listed becomes an empty
    // string.
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) return v;
            else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                return QString::number(v, 'g', std::is_same_v<T, float> ? 7 : 15);
            else return QString();
        },
        value);
}

}  // namespace

Result<ComplexCatalog> ComplexCatalog::read(TableReader& rows, const TableNamer& tableName,
                                            const FirstColumn& firstColumn) {
    ComplexCatalog catalog;
    const QList<FieldDef>& fields = rows.fields();
    const int name = columnNamed(fields, u"ColumnName"), type = columnNamed(fields, u"ComplexTypeObjectID"),
              flat = columnNamed(fields, u"FlatTableID"), table = columnNamed(fields, u"ConceptualTableID");
    // Without any one of the four columns, no row can be read, so the whole catalog is unreadable.
    if (name < 0 || type < 0 || flat < 0 || table < 0) return unreadableCatalog(rows.tableName());
    // Reads the column as a catalog Id and asks `tableName` for it; a value that is not an int32_t
    // gives an empty name.
    const auto tableNamed = [&](int column) {
        const std::optional<int32_t> id = integerOf(rows.value(column));
        return id ? tableName(*id) : QString();
    };
    for (;;) {
        auto more = rows.next();
        // A failed read ends the catalog with that error; a false answer means every row has been
        // read.
        if (!more) return more.error();
        if (!*more) return catalog;
        const auto* columnName = std::get_if<QString>(&rows.value(name));
        const std::optional<int32_t> tableId = integerOf(rows.value(table));
        const QString typeTable = tableNamed(type);
        ComplexColumn column;
        column.flatTable = tableNamed(flat);
        // A row missing any part fails the whole read rather than being skipped.
        if (!columnName || !tableId || typeTable.isEmpty() || column.flatTable.isEmpty())
            return unreadableCatalog(rows.tableName());
        // An attachment's value column is always FileName; a version-history column gets no value
        // column; any other type asks `firstColumn` for its type table's first column.
        if (typeTable.compare(kAttachmentType, Qt::CaseInsensitive) == 0) {
            column.kind = ComplexColumn::Kind::Attachment;
            column.valueColumn = kAttachmentFileName;
        } else if (typeTable.startsWith(kVersionHistoryTypePrefix, Qt::CaseInsensitive)) {
            column.kind = ComplexColumn::Kind::VersionHistory;
        } else {
            auto value = firstColumn(typeTable);
            if (!value) return value.error();
            column.valueColumn = *value;
        }
        // Keyed by table Id and case-folded name, so a later row with the same key replaces an
        // earlier one.
        catalog.columns_.insert({*tableId, columnName->toCaseFolded()}, column);
    }
}

std::optional<ComplexColumn> ComplexCatalog::column(int32_t tableId, const QString& name) const {
    // The name is folded as at insertion, so lookups ignore case.
    const auto found = columns_.constFind({tableId, name.toCaseFolded()});
    if (found == columns_.constEnd()) return std::nullopt;
    return *found;
}

// The flat table keys its rows to the column's by a column Access names "_" and the column's
// first name; its own key is named after the table and the column.
Result<std::shared_ptr<const ComplexTexts>> readComplexTexts(TableReader& flat, const ComplexColumn& column) {
    const QList<FieldDef>& fields = flat.fields();
    const int value = columnNamed(fields, column.valueColumn);
    int key = -1;
    for (qsizetype i = 0; i < fields.size() && key < 0; ++i)
        if (fields[i].name.startsWith(QLatin1Char('_')) && fields[i].type == dbLong) key = static_cast<int>(i);
    if (value < 0 || key < 0) return unreadableCatalog(flat.tableName());
    QHash<int32_t, QStringList> values;
    for (;;) {
        auto more = flat.next();
        if (!more) return more.error();
        if (!*more) break;
        const std::optional<int32_t> owner = integerOf(flat.value(key));
        // Rows whose key is not an int32_t are dropped; each owner's values keep the order they
        // were read in.
        if (owner) values[*owner] << textOf(flat.value(value));
    }
    auto texts = std::make_shared<ComplexTexts>();
    // Each owner's values are joined with ", ": "a" and "b" give "a, b".
    for (auto it = values.cbegin(); it != values.cend(); ++it) texts->insert(it.key(), it.value().join(QLatin1String(", ")));
    return std::shared_ptr<const ComplexTexts>(std::move(texts));
}

}  // namespace tolvik::mdb
