#pragma once

// The set-up as the main window and condition files hold it (QueryPtn): item, key and condition
// texts.

#include <QList>
#include <QString>

#include <cstdint>

namespace tolvik::app {

// One output item in its text form: a plain field name, or "alias:function<field>".
struct ItemInfo {
    QString ItemText;
};

// One sort key. SortOrder 0 is ascending ("昇順"), 1 descending ("降順").
struct KeyInfo {
    QString FieldName;
    int16_t SortOrder = 0;
};

// One search condition. Pattern is the position in the pattern list (0 "＝" .. 7 "曖昧検索");
// Connector joins this condition to the one below it: 0 And, 1 Or.
struct SearchInfo {
    QString FieldName;
    int16_t Pattern = 0;
    QString Key1;
    QString Key2;
    int16_t Connector = 0;
};

// The query set-up that condition files save and restore. The lists are packed: the
// rows that were not set are left out.
struct QueryPtn {
    QString TableName;
    QList<ItemInfo> Items;
    QList<KeyInfo> Keys;
    QList<SearchInfo> Searches;
};

}  // namespace tolvik::app
