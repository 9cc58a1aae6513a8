#pragma once

// Output items: a field, or an aggregate of a field with its alias, and their text form.

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tolvik::query {

// The aggregate functions an extended output item can apply, in the order the extended
// field settings dialog lists them.
enum class Aggregate { Sum, Count, Average, Maximum, Minimum };

inline constexpr std::array<Aggregate, 5> kAggregates = {
    Aggregate::Sum, Aggregate::Count, Aggregate::Average, Aggregate::Maximum, Aggregate::Minimum};

// The word users see and item texts store: "合計", "カウント", "平均", "最大値", "最小値".
QString functionWord(Aggregate aggregate);
// The SQL function: "SUM", "COUNT", "AVG", "MAX", "MIN".
QString sqlFunction(Aggregate aggregate);
// The aggregate a function word stands for; compared exactly (case- and width-sensitive).
std::optional<Aggregate> aggregateOfWord(QStringView word);

// An output item as it stands in the output list, in condition files and in ItemInfo:
// a plain field name, or an extended item "alias:function<field>", e.g. 件数:カウント<受注番号>.
// Every reader of item texts goes through this type; nobody splits item texts by hand.
struct OutputItem {
    QString text;  // the whole item text, unchanged
    bool extended = false;
    // Only for extended items; none of the three is trimmed.
    QString alias;         // before the first ":"
    QString functionWord;  // between that ":" and the next "<" (all of the rest without "<")
    QString field;         // after that "<", its last character (the ">") dropped unseen
    // The function word's aggregate; empty for a plain item and for a word none of the five
    // (only a hand-edited condition file holds one).
    std::optional<Aggregate> aggregate;
};

// An item is extended when it holds ":" anywhere, even when ":" belongs to a field's own name.
bool isExtendedItem(QStringView text);

OutputItem parseOutputItem(const QString& text);

// The field an item refers to, as the restore of a set-up and the "<" buttons find it: the
// text after the first "<" with its last character dropped, or the whole item when it holds
// no "<". Differs from OutputItem::field for items such as "a<b" that hold "<" but no ":".
QString fieldOfItem(QStringView text);

// alias ":" word "<" field ">", as the extended field settings dialog composes it.
QString composeExtendedItem(QStringView alias, Aggregate aggregate, QStringView field);

}  // namespace tolvik::query
