/*
 * Checks how output item texts of the form alias:word<field> are taken apart by parseOutputItem,
 * isExtendedItem and fieldOfItem, and how composeExtendedItem builds them. A table of ItemCase
 * values gives each text with the parts expected from it; the parameterised test checks every part
 * of every case. A second test composes an item for each aggregate and parses it back.
 */
#include "query/output_item.h"

#include <gtest/gtest.h>

namespace {

using tolvik::query::Aggregate;
using tolvik::query::OutputItem;

// Empty strings stand for parts that are expected to be empty; aggregate is nullopt when the
// function word matches no aggregate.
struct ItemCase {
    const char16_t* text;
    bool extended;
    const char16_t* alias;
    const char16_t* word;
    const char16_t* field;
    std::optional<Aggregate> aggregate;
    const char16_t* fieldOfItem;  // the field the restore and the "<" buttons find
};

// Lets gtest name a failing parameter by its item text instead of printing raw bytes.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << QString::fromUtf16(c.text).toStdString(); }

class OutputItemParts : public testing::TestWithParam<ItemCase> {};

TEST_P(OutputItemParts, TakesTheTextApart) {
    const ItemCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    const OutputItem item = tolvik::query::parseOutputItem(text);
    // The parsed item keeps the original text unchanged, spaces included.
    EXPECT_EQ(item.text, text);
    EXPECT_EQ(item.extended, c.extended);
    EXPECT_EQ(tolvik::query::isExtendedItem(text), c.extended);
    EXPECT_EQ(item.alias, QString::fromUtf16(c.alias));
    EXPECT_EQ(item.functionWord, QString::fromUtf16(c.word));
    EXPECT_EQ(item.field, QString::fromUtf16(c.field));
    EXPECT_EQ(item.aggregate, c.aggregate);
    // fieldOfItem gives the bracketed field for extended items and the whole text otherwise.
    EXPECT_EQ(tolvik::query::fieldOfItem(text), QString::fromUtf16(c.fieldOfItem));
}

// Texts without ":" are not extended, yet "a<b>" still yields "b" from fieldOfItem. ":合計<>" and
// "a:合計<" give empty alias or field but still parse the Sum word. "a:合計<x)" shows that any closing
// character is dropped.
INSTANTIATE_TEST_SUITE_P(
    Items, OutputItemParts,
    testing::Values(
        ItemCase{u"得意先", false, u"", u"", u"", std::nullopt, u"得意先"},
        ItemCase{u" 得意先 ", false, u"", u"", u"", std::nullopt, u" 得意先 "},
        ItemCase{u"件数:カウント<受注番号>", true, u"件数", u"カウント", u"受注番号", Aggregate::Count, u"受注番号"},
        ItemCase{u"合計額:合計<金額>", true, u"合計額", u"合計", u"金額", Aggregate::Sum, u"金額"},
        ItemCase{u"a:平均<x>", true, u"a", u"平均", u"x", Aggregate::Average, u"x"},
        ItemCase{u"a:最大値<x>", true, u"a", u"最大値", u"x", Aggregate::Maximum, u"x"},
        ItemCase{u"a:最小値<x>", true, u"a", u"最小値", u"x", Aggregate::Minimum, u"x"},
        // Nothing is trimmed; the last character is dropped without looking at it.
        ItemCase{u" 別 : 合計<金 額 >", true, u" 別 ", u" 合計", u"金 額 ", std::nullopt, u"金 額 "},
        ItemCase{u"a:合計<x)", true, u"a", u"合計", u"x", Aggregate::Sum, u"x"},
        // A field whose own name holds ":" reads as an extended item.
        ItemCase{u"時刻:分", true, u"時刻", u"分", u"", std::nullopt, u"時刻:分"},
        // Later ":" and "<" belong to the word and the field.
        ItemCase{u"a:b:合計<c<d>", true, u"a", u"b:合計", u"c<d", std::nullopt, u"c<d"},
        ItemCase{u":合計<>", true, u"", u"合計", u"", Aggregate::Sum, u""},
        ItemCase{u"a:合計<", true, u"a", u"合計", u"", Aggregate::Sum, u""},
        // Function words are compared exactly: width and case count.
        ItemCase{u"a:sum<x>", true, u"a", u"sum", u"x", std::nullopt, u"x"},
        ItemCase{u"a<b>", false, u"", u"", u"", std::nullopt, u"b"}));

TEST(OutputItem, ComposesWhatItParses) {
    // Round trip: for every aggregate in kAggregates, the composed text parses back to the same
    // alias, field, aggregate and function word.
    for (Aggregate aggregate : tolvik::query::kAggregates) {
        const QString text = tolvik::query::composeExtendedItem(u"式3", aggregate, u"金額");
        const OutputItem item = tolvik::query::parseOutputItem(text);
        EXPECT_EQ(item.alias, QStringLiteral("式3"));
        EXPECT_EQ(item.field, QStringLiteral("金額"));
        EXPECT_EQ(item.aggregate, aggregate);
        EXPECT_EQ(item.functionWord, tolvik::query::functionWord(aggregate));
    }
    // Pins the exact composed text for one case, so a change in separators is caught even if it
    // still round-trips.
    EXPECT_EQ(tolvik::query::composeExtendedItem(u"件数", Aggregate::Count, u"受注番号"),
              QStringLiteral("件数:カウント<受注番号>"));
}

}  // namespace
