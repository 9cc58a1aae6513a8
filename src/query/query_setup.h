#pragma once

// The set-up of one export as typed values: table, output items, conditions, sort keys.

#include "mdb/value.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tolvik::query {

// Positions of the pattern list beside each condition row.
enum class Pattern : int16_t {
    Equal = 0,         // "＝"
    NotEqual = 1,      // "≠"
    Greater = 2,       // "＞"
    GreaterEqual = 3,  // "≧"
    Less = 4,          // "＜"
    LessEqual = 5,     // "≦"
    Range = 6,         // "範囲"
    Like = 7,          // "曖昧検索"
};
inline constexpr int kPatternCount = 8;

enum class SortOrder : int16_t { Ascending = 0, Descending = 1 };  // "昇順", "降順"
enum class Connector : int16_t { And = 0, Or = 1 };

// One line of the output list with the type code of its field. The type is empty when the
// set-up was made without the database (tolvik-cli); nothing type-dependent is done then.
struct OutputLine {
    QString text;
    std::optional<mdb::TypeCode> fieldType;
};

// One search condition row of the main window.
struct ConditionRow {
    bool set = false;  // a field other than "（なし）" is chosen
    QString field;     // the chosen entry's text, untrimmed
    std::optional<mdb::TypeCode> fieldType;  // empty: not known (no database)
    Pattern pattern = Pattern::Equal;
    QString key1;  // exactly as typed
    QString key2;  // exactly as typed
    bool key2Enabled = false;  // the window enables key 2 for a range on an active row
    // The And/Or beside this row: it joins this row's condition to the next row's.
    Connector connector = Connector::And;
};

// One sort row of the main window.
struct SortRow {
    bool set = false;
    QString field;
    SortOrder order = SortOrder::Ascending;
};

inline constexpr int kConditionRows = 3;
inline constexpr int kSortRows = 5;

// Everything of the main window that the statement builder and the condition checks read,
// gathered into one record so that both run without a window. The window fills it from its
// controls; tolvik-cli fills it from a condition file with restoreSetup().
struct QuerySetup {
    // The chosen table or stored query as written after FROM: a query without its " *" mark.
    QString tableName;
    QList<OutputLine> outputs;
    std::array<ConditionRow, kConditionRows> conditions;
    std::array<SortRow, kSortRows> sorts;
    bool limitCount = false;                        // "行う" chosen in the maximum-count frame
    QString maxText = QStringLiteral("16383");      // the maximum-count box
    bool showSql = false;                           // "ＳＱＬ表示"
    bool writeHeader = false;                       // "ヘッダ作成"
};

}  // namespace tolvik::query
