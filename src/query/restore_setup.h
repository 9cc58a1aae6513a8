#pragma once

// A stored set-up laid out on the fields of the chosen table.

#include "query/query_setup.h"
#include "query/save_setup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tolvik::query {

// One field of a table or stored query, as the open database lists it.
struct FieldEntry {
    QString name;
    mdb::TypeCode type = 0;
};

// A stored set-up laid out on the window, and the field list "lstSel" that remains beside it.
struct RestoredSetup {
    QuerySetup setup;
    QList<FieldEntry> unusedFields;
    // What was left out because the table lacks its field (or, for an item, the field was
    // already taken by an earlier item), in stored order: item texts, sort key and condition
    // field names. skippedNote() says them to the user.
    QStringList skippedItems;
    QStringList skippedSortFields;
    QStringList skippedConditionFields;
};

// Lays a saved set-up out on a freshly filled window as loading a condition file does: items in order, sort keys and
// conditions packed from row 0, each condition with its own stored connector.
//
// `tableFields` are the fields of the table that Query.TableName names, in the database's
// order; the caller has found that entry in its table list. With them, an item whose field is
// not (or no longer) free in the field list, and a key or condition whose field the table
// lacks, is skipped, and every kept line and row carries its field's type code. Without them
// (no database, as in tolvik-cli) everything stored is kept and types stay unknown.
//
// Empty when Query.TableName is empty: no table entry has empty text, so the window stays as
// it was.
std::optional<RestoredSetup> restoreSetup(const SavedSetup& saved,
                                          const std::optional<QList<FieldEntry>>& tableFields);

// One line naming what the load left out, each with its kind ("テーブルにない項目を飛ばしました：
// 出力項目「…」、ソートキー「…」、検索条件「…」"), or empty when nothing was. A stored row
// without a field name left nothing out.
QString skippedNote(const RestoredSetup& restored);

}  // namespace tolvik::query
