// Reading and writing output items in their text form.

#include "output_item.h"

namespace tolvik::query {

namespace {

// For each aggregate, the word stored in item texts and the SQL function written by buildSql.
struct AggregateNames {
    Aggregate aggregate;
    const char16_t* word;
    const char16_t* sql;
};

// The rows follow the enum's order because namesOf indexes by enum value: Average, value 2, gives
// "平均" and "AVG".
constexpr std::array<AggregateNames, 5> kNames = {{
    {Aggregate::Sum, u"合計", u"SUM"},
    {Aggregate::Count, u"カウント", u"COUNT"},
    {Aggregate::Average, u"平均", u"AVG"},
    {Aggregate::Maximum, u"最大値", u"MAX"},
    {Aggregate::Minimum, u"最小値", u"MIN"},
}};

const AggregateNames& namesOf(Aggregate aggregate) {
    return kNames[static_cast<size_t>(aggregate)];
}

}  // namespace

QString functionWord(Aggregate aggregate) {
    return QString::fromUtf16(namesOf(aggregate).word);
}

QString sqlFunction(Aggregate aggregate) {
    return QString::fromUtf16(namesOf(aggregate).sql);
}

// The first exact match wins; "ｶｳﾝﾄ" or "合計 " match nothing.
std::optional<Aggregate> aggregateOfWord(QStringView word) {
    for (const AggregateNames& names : kNames)
        if (word == QStringView(names.word)) return names.aggregate;
    return std::nullopt;
}

// Any ":" makes an item extended; unlike parseOutputItem, a "<" alone does not.
bool isExtendedItem(QStringView text) {
    return text.contains(u':');
}

// "件数:カウント<受注番号>" gives alias "件数", word "カウント", field "受注番号" and Count. The split uses the first
// ":" and the first "<" after it.
OutputItem parseOutputItem(const QString& text) {
    OutputItem item;
    item.text = text;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) return item;

    item.extended = true;
    item.alias = text.left(colon);
    const QStringView rest = QStringView(text).sliced(colon + 1);
    const qsizetype open = rest.indexOf(u'<');
    if (open < 0) {
        // Only a hand-edited file lacks the "<": the whole rest is the word, the field empty.
        item.functionWord = rest.toString();
    } else {
        item.functionWord = rest.first(open).toString();
        // When "<" is the last character the slice is empty and nothing is chopped, so "a:合計<"
        // gives an empty field.
        item.field = rest.sliced(open + 1).chopped(rest.size() > open + 1 ? 1 : 0).toString();
    }
    item.aggregate = aggregateOfWord(item.functionWord);
    return item;
}

// Ignores ":": "x:合計<金額>" gives "金額", while "a<b" gives an empty text because its last character
// is dropped.
QString fieldOfItem(QStringView text) {
    const qsizetype open = text.indexOf(u'<');
    if (open < 0) return text.toString();
    const QStringView after = text.sliced(open + 1);
    return after.chopped(after.isEmpty() ? 0 : 1).toString();
}

// The result parses back into the same alias, aggregate and field when the alias holds no ":" and
// the field no "<".
QString composeExtendedItem(QStringView alias, Aggregate aggregate, QStringView field) {
    QString item = alias.toString();
    item += u':';
    item += functionWord(aggregate);
    item += u'<';
    item += field;
    item += u'>';
    return item;
}

}  // namespace tolvik::query
