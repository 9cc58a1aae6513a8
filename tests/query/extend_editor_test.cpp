/*
 * Tests ExtendEditor, which edits one output line at a time through an edit area. load copies a
 * line into the area and splits alias:function<field> forms. chooseFunction and setAlias change
 * the area, and registerItem either writes it back or sets a message and leaves the line alone.
 * Up, down and back-to-fields moves act on the selected line. Every test starts from the same six
 * output lines, so each index stands for a known field type.
 */
#include "query/extend_editor.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace tolvik;
using namespace tolvik::query;

// selected defaults to false, and line equality includes it, as the move tests show.
ListLine line(const char* text, mdb::TypeCode type, bool selected = false) {
    return {QString::fromUtf8(text), type, selected};
}

// Output lines of each kind of field, the third a plain number field.
ExtendEditor editor() {
    // Output indexes are 0 text, 1 an extended count, 2 currency, 3 boolean, 4 long binary and 5
    // memo. fields holds one memo line, so a line moved back lands after it.
    FieldLists lists;
    lists.fields = {line("備考", mdb::dbMemo)};
    lists.outputs = {line("得意先", mdb::dbText), line("件数:カウント<番号>", mdb::dbLong), line("金額", mdb::dbCurrency),
                     line("済", mdb::dbBoolean), line("写真", mdb::dbLongBinary), line("備考2", mdb::dbMemo)};
    return ExtendEditor(lists);
}

// Selects only the line at index and clears all the others, because the move tests need the
// selection as well as the loaded line.
void select(ExtendEditor& e, qsizetype index) {
    for (qsizetype i = 0; i < e.lists().outputs.size(); ++i) e.lists().outputs[i].selected = i == index;
}

// Before any load the function is empty. Loading plain 金額 at index 2 gives function 0 and proposes
// the alias 式3.
TEST(ExtendEditor, APlainFieldLoadsWithNoFunctionAndAProposedAlias) {
    ExtendEditor e = editor();
    EXPECT_FALSE(e.area().function.has_value());
    e.load(2);
    EXPECT_EQ(e.area().field, QStringLiteral("金額"));
    EXPECT_EQ(e.area().function, 0);
    EXPECT_EQ(e.area().alias, QStringLiteral("式3"));
    EXPECT_EQ(e.area().typeLabel, QStringLiteral("数値(通貨)型"));
}

TEST(ExtendEditor, RegisteringASumRewritesTheLineInPlaceAndEmptiesTheArea) {
    ExtendEditor e = editor();
    e.load(2);
    e.chooseFunction(1);
    e.registerItem();
    EXPECT_EQ(e.lists().outputs[2], line("式3:合計<金額>", mdb::dbCurrency));
    EXPECT_FALSE(e.area().index.has_value());
    EXPECT_EQ(e.area().field, QString());
    EXPECT_EQ(e.area().function, 0);
    EXPECT_EQ(e.area().alias, QString());
    EXPECT_EQ(e.message(), QString());
}

// 件数:カウント<番号> splits into alias 件数, function 2 and field 番号. Registering with function 0 writes
// the bare field back with its type.
TEST(ExtendEditor, AnExtendedItemLoadsItsPartsAndNoFunctionMakesItPlainAgain) {
    ExtendEditor e = editor();
    e.load(1);
    EXPECT_EQ(e.area().alias, QStringLiteral("件数"));
    EXPECT_EQ(e.area().function, 2);
    EXPECT_EQ(e.area().field, QStringLiteral("番号"));
    e.chooseFunction(0);
    e.registerItem();
    EXPECT_EQ(e.lists().outputs[1], line("番号", mdb::dbLong));
}

// line indexes the fixture outputs, and function is the number passed to chooseFunction.
struct TypeCase {
    qsizetype line;
    int function;
    const char* message;  // empty: accepted
};

class ArithmeticByType : public testing::TestWithParam<TypeCase> {};

// On refusal the line is unchanged and the area keeps its index; on acceptance the line changes.
// Function 2 is accepted on text, memo, boolean and long-binary lines, which refuse the other
// functions, while the currency line accepts function 3.
TEST_P(ArithmeticByType, IsRefusedOnFieldsWithoutNumbersExceptForCount) {
    ExtendEditor e = editor();
    const ListLine before = e.lists().outputs[GetParam().line];
    e.load(GetParam().line);
    e.chooseFunction(GetParam().function);
    e.setAlias(QStringLiteral("別"));
    e.registerItem();
    EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    if (*GetParam().message) {
        EXPECT_EQ(e.lists().outputs[GetParam().line], before);
        EXPECT_TRUE(e.area().index.has_value());
    } else {
        EXPECT_NE(e.lists().outputs[GetParam().line], before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArithmeticByType,
    testing::Values(TypeCase{0, 1, "テキスト型の為、算術計算は行えません"}, TypeCase{0, 2, ""},
                    TypeCase{5, 3, "メモ型の為、算術計算は行えません"}, TypeCase{5, 2, ""},
                    TypeCase{3, 4, "Yes/No型の為、算術計算は行えません"}, TypeCase{3, 2, ""},
                    TypeCase{4, 5, "ＯＬＥ型の為、算術計算は行えません"}, TypeCase{4, 2, ""},
                    TypeCase{2, 3, ""}));

TEST(ExtendEditor, AFunctionWithoutAnAliasIsRefused) {
    ExtendEditor e = editor();
    e.load(2);
    e.chooseFunction(4);
    e.setAlias(QString());
    e.registerItem();
    EXPECT_EQ(e.message(), QStringLiteral("別名を指定してください"));
    EXPECT_EQ(e.lists().outputs[2], line("金額", mdb::dbCurrency));
}

// Down on the last line and up on the first both leave the line where it is. Down keeps the area
// loaded, but up empties it.
TEST(ExtendEditor, DownOnTheLastLineKeepsTheAreaUpOnTheFirstEmptiesIt) {
    ExtendEditor e = editor();
    const qsizetype last = e.lists().outputs.size() - 1;
    select(e, last);
    e.load(last);
    e.moveDown();
    EXPECT_EQ(e.area().field, QStringLiteral("備考2"));
    EXPECT_EQ(e.lists().outputs[last].text, QStringLiteral("備考2"));

    select(e, 0);
    e.load(0);
    e.moveUp();
    EXPECT_FALSE(e.area().index.has_value());
    EXPECT_EQ(e.lists().outputs[0].text, QStringLiteral("得意先"));
}

TEST(ExtendEditor, DownMovesTheLineKeepingItSelectedAndEmptiesTheArea) {
    ExtendEditor e = editor();
    select(e, 0);
    e.load(0);
    e.moveDown();
    EXPECT_EQ(e.lists().outputs[1], line("得意先", mdb::dbText, true));
    EXPECT_FALSE(e.area().index.has_value());
}

TEST(ExtendEditor, BackMovesDropTheFunctionAndKeepTheMessage) {
    ExtendEditor e = editor();
    e.load(0);
    e.chooseFunction(1);
    e.registerItem();
    select(e, 1);
    e.moveSelectedToFields();
    EXPECT_EQ(e.lists().fields.back(), line("番号", mdb::dbLong));
    EXPECT_EQ(e.message(), QStringLiteral("テキスト型の為、算術計算は行えません"));
}

}  // namespace
