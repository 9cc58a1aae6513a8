// Laying a stored set-up out on a table's fields, as the main window does on loading.

#include "restore_setup.h"

#include "query/output_item.h"
#include "query/table_entry.h"

namespace tolvik::query {

namespace {

const QString kNoField = QStringLiteral("（なし）");

// Whether a row's field combo has an entry of that name, and the entry's type. Without a
// database every name but an empty one and "（なし）" (which leaves the row unset) is taken,
// with no type.
struct FieldMatch {
    bool found = false;
    std::optional<mdb::TypeCode> type;
};

FieldMatch findField(const std::optional<QList<FieldEntry>>& fields, const QString& name) {
    if (name.isEmpty() || name == kNoField) return {};
    if (!fields) return {true, std::nullopt};
    for (const FieldEntry& field : *fields)
        if (field.name == name) return {true, field.type};
    return {};
}

// Stored positions outside the lists (hand-edited files only) cannot be chosen on the window;
// the row keeps its first entry, as after a table choice.
Pattern patternOf(int16_t stored) {
    return stored >= 0 && stored < kPatternCount ? static_cast<Pattern>(stored) : Pattern::Equal;
}

SortOrder sortOrderOf(int16_t stored) {
    return stored == 1 ? SortOrder::Descending : SortOrder::Ascending;
}

}  // namespace

std::optional<RestoredSetup> restoreSetup(const SavedSetup& saved,
                                          const std::optional<QList<FieldEntry>>& tableFields) {
    const app::QueryPtn& query = saved.query;
    if (query.TableName.isEmpty()) return std::nullopt;

    RestoredSetup restored;
    QuerySetup& setup = restored.setup;
    setup.tableName = parseTableEntry(query.TableName).name;

    // Each item takes its field out of the field list, searched from the end; an item whose
    // field is already taken (or gone) is dropped, so no field is output twice by accident.
    if (tableFields) restored.unusedFields = *tableFields;
    for (const app::ItemInfo& info : query.Items) {
        if (!tableFields) {
            setup.outputs.append(OutputLine{info.ItemText, std::nullopt});
            continue;
        }
        const QString field = fieldOfItem(info.ItemText);
        qsizetype line = restored.unusedFields.size() - 1;
        while (line >= 0 && restored.unusedFields[line].name != field) --line;
        if (line < 0) {
            restored.skippedItems.append(info.ItemText);
            continue;
        }
        setup.outputs.append(OutputLine{info.ItemText, restored.unusedFields[line].type});
        restored.unusedFields.removeAt(line);
    }

    // The window has five sort rows and three condition rows; a hand-edited file's surplus
    // entries have no row and are left out here as well as by the reader.
    for (qsizetype k = 0; k < query.Keys.size() && k < kSortRows; ++k) {
        const app::KeyInfo& key = query.Keys[k];
        if (!findField(tableFields, key.FieldName).found) {
            restored.skippedSortFields.append(key.FieldName);
            continue;
        }
        SortRow& row = setup.sorts[k];
        row.set = true;
        row.field = key.FieldName;
        row.order = sortOrderOf(key.SortOrder);
    }

    for (qsizetype k = 0; k < query.Searches.size() && k < kConditionRows; ++k) {
        const app::SearchInfo& search = query.Searches[k];
        const FieldMatch match = findField(tableFields, search.FieldName);
        if (!match.found) {
            restored.skippedConditionFields.append(search.FieldName);
            continue;
        }
        ConditionRow& row = setup.conditions[k];
        row.set = true;
        row.field = search.FieldName;
        row.fieldType = match.type;
        row.pattern = patternOf(search.Pattern);
        row.key1 = search.Key1;
        row.key2 = search.Key2;
        row.key2Enabled = row.pattern == Pattern::Range;
        row.connector = search.Connector != 0 ? Connector::Or : Connector::And;
    }

    setup.showSql = saved.sqlDisp != 0;
    setup.writeHeader = saved.headerOn != 0;
    setup.limitCount = saved.excelMaxRows != 0;
    if (setup.limitCount) setup.maxText = QString::number(saved.excelMaxRows);
    return restored;
}

QString skippedNote(const RestoredSetup& restored) {
    QStringList named;
    const auto add = [&named](const QStringList& names, const QString& kind) {
        for (const QString& name : names)
            if (!name.isEmpty()) named.append(kind.arg(name));
    };
    add(restored.skippedItems, QStringLiteral("出力項目「%1」"));
    add(restored.skippedSortFields, QStringLiteral("ソートキー「%1」"));
    add(restored.skippedConditionFields, QStringLiteral("検索条件「%1」"));
    if (named.isEmpty()) return {};
    return QStringLiteral("テーブルにない項目を飛ばしました：") + named.join(u'、');
}

}  // namespace tolvik::query
