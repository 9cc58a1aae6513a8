/*
 * Tests FieldLists, which keeps two lists of ListLine (the table's fields and the output items),
 * moves lines between them and reorders the outputs. Each test fills both lists directly, calls
 * one or more move methods and compares the lists afterwards. Moves keep list order and each
 * line's type and leave no line selected. Extended items come back as their plain field. Up and
 * down report through currentOutput and refuse to act when more than one line is selected.
 */
#include "query/field_lists.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace tolvik;
using namespace tolvik::query;

// Builds a ListLine from UTF-8 text; selected defaults to false, so expected lists are written as
// unselected lines.
ListLine line(const char* text, mdb::TypeCode type, bool selected = false) {
    return {QString::fromUtf8(text), type, selected};
}

// Reduces lines to their texts so a comparison ignores type and selection.
QStringList texts(const QList<ListLine>& lines) {
    QStringList list;
    for (const ListLine& l : lines) list << l.text;
    return list;
}

TEST(FieldLists, SelectedFieldsMoveInListOrderWithTheirTypesAndNothingStaysSelected) {
    FieldLists lists;
    lists.fields = {line("受注番号", 4, true), line("受注日", 8), line("金額", 5, true)};
    lists.outputs = {line("得意先", 10)};
    lists.moveSelectedToOutputs();
    EXPECT_EQ(lists.fields, QList<ListLine>({line("受注日", 8)}));
    // Selected lines are appended after the existing output in the fields' order, not in selection
    // order.
    EXPECT_EQ(lists.outputs, QList<ListLine>({line("得意先", 10), line("受注番号", 4), line("金額", 5)}));
}

TEST(FieldLists, ExtendedItemsGoBackAsTheirPlainFieldAtTheEndOfTheFieldList) {
    FieldLists lists;
    lists.fields = {line("受注日", 8)};
    // Only the two selected extended items move; the unselected plain "得意先" stays in the outputs.
    lists.outputs = {line("件数:カウント<受注番号>", 4, true), line("得意先", 10), line("合計:合計<金額>", 5, true)};
    lists.moveSelectedToFields();
    // Each extended item returns as the field inside its angle brackets, with the item's type,
    // appended after the existing field.
    EXPECT_EQ(lists.fields, QList<ListLine>({line("受注日", 8), line("受注番号", 4), line("金額", 5)}));
    EXPECT_EQ(texts(lists.outputs), QStringList({QStringLiteral("得意先")}));
}

TEST(FieldLists, AllBackAndAllOverKeepsTheFieldListsOrderNotTheTables) {
    FieldLists lists;
    lists.fields = {line("b", 10)};
    lists.outputs = {line("a", 10), line("x:合計<c>", 5)};
    lists.moveAllToFields();
    // The outputs are appended after "b", and the extended item comes back as its field "c".
    EXPECT_EQ(texts(lists.fields), QStringList({"b", "a", "c"}));
    lists.moveAllToOutputs();
    EXPECT_TRUE(lists.fields.isEmpty());
    // Moving everything over keeps the field list's order b, a, c, so the earlier output order a,
    // x is not restored.
    EXPECT_EQ(lists.outputs, QList<ListLine>({line("b", 10), line("a", 10), line("c", 5)}));
}

TEST(FieldLists, MovingWithNothingSelectedChangesNothing) {
    FieldLists lists;
    lists.fields = {line("a", 10)};
    lists.outputs = {line("b", 10)};
    lists.moveSelectedToOutputs();
    lists.moveSelectedToFields();
    EXPECT_EQ(texts(lists.fields), QStringList({"a"}));
    EXPECT_EQ(texts(lists.outputs), QStringList({"b"}));
}

TEST(FieldLists, UpAndDownMoveTheOneSelectedLineAndStopAtTheEdges) {
    FieldLists lists;
    // Only "b" at index 1 is selected, so a single-line move is allowed.
    lists.outputs = {line("a", 10), line("b", 4, true), line("c", 8)};
    // nullopt means no refusal message; the line swaps with the one above, and currentOutput
    // follows it to index 0.
    EXPECT_EQ(lists.moveOutputUp(), std::nullopt);
    EXPECT_EQ(texts(lists.outputs), QStringList({"b", "a", "c"}));
    EXPECT_EQ(lists.currentOutput, 0);
    EXPECT_EQ(lists.outputs[0].type, 4);

    // With currentOutput cleared, moving up at the top edge changes nothing and leaves
    // currentOutput unset, while the line stays selected.
    lists.currentOutput.reset();
    lists.moveOutputUp();
    EXPECT_EQ(texts(lists.outputs), QStringList({"b", "a", "c"}));
    EXPECT_EQ(lists.currentOutput, std::nullopt);
    EXPECT_TRUE(lists.outputs[0].selected);

    lists.moveOutputDown();
    lists.moveOutputDown();
    // Two moves down take "b" from index 0 to the last index, 2.
    EXPECT_EQ(texts(lists.outputs), QStringList({"a", "c", "b"}));
    EXPECT_EQ(lists.currentOutput, 2);
    lists.currentOutput.reset();
    // At the bottom edge a further move down leaves currentOutput unset.
    lists.moveOutputDown();
    EXPECT_EQ(lists.currentOutput, std::nullopt);
}

TEST(FieldLists, UpWithTwoSelectedLinesIsRefusedAndNothingMoves) {
    FieldLists lists;
    lists.outputs = {line("a", 10, true), line("b", 4, true)};
    // Both directions return the same refusal text when two lines are selected.
    EXPECT_EQ(lists.moveOutputUp(), QStringLiteral("複数選択の場合は位置の入れ替えはできません"));
    EXPECT_EQ(lists.moveOutputDown(), QStringLiteral("複数選択の場合は位置の入れ替えはできません"));
    EXPECT_EQ(texts(lists.outputs), QStringList({"a", "b"}));
}

}  // namespace
