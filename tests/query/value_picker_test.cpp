/*
 * Tests the helpers behind the value picker. dateParameterText builds %%TODAY%% parameters from a
 * number and a unit, and dateUnitTexts lists the unit names. pickedTableName strips the query mark
 * from a table name, and keyTextOfPick wraps a picked value in the delimiter its field type needs.
 * Each helper is called directly, and most cases come from parameter tables.
 */
#include "query/value_picker.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace tolvik;
using namespace tolvik::query;

struct DateCase {
    const char* number;
    std::optional<DateUnit> unit;
    const char* text;
};

class DateParameter : public testing::TestWithParam<DateCase> {};

TEST_P(DateParameter, IsBuiltFromTheNumberAndTheUnit) {
    EXPECT_EQ(dateParameterText(QString::fromUtf8(GetParam().number), GetParam().unit),
              QString::fromUtf8(GetParam().text));
}

// An empty number, 0 or the Today unit gives the bare parameter, and leading zeros are dropped, as
// "007" becomes +7D. 32767 is kept, but 40000 and larger fall back to the bare parameter. With no
// unit, a number gives the text without its closing %%, while an empty number still gives the full
// parameter.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateParameter,
    testing::Values(DateCase{"", DateUnit::DaysBefore, "%%TODAY%%"},
                    DateCase{"3", DateUnit::DaysBefore, "%%TODAY-3D%%"},
                    DateCase{"007", DateUnit::DaysAfter, "%%TODAY+7D%%"},
                    DateCase{"12", DateUnit::MonthsAfter, "%%TODAY+12M%%"},
                    DateCase{"1", DateUnit::MonthsBefore, "%%TODAY-1M%%"},
                    DateCase{"2", DateUnit::YearsBefore, "%%TODAY-2Y%%"},
                    DateCase{"10", DateUnit::YearsAfter, "%%TODAY+10Y%%"},
                    DateCase{"5", DateUnit::Today, "%%TODAY%%"},
                    DateCase{"0", DateUnit::YearsAfter, "%%TODAY%%"},
                    DateCase{"32767", DateUnit::DaysAfter, "%%TODAY+32767D%%"},
                    DateCase{"40000", DateUnit::DaysAfter, "%%TODAY%%"},
                    DateCase{"99999999999", DateUnit::DaysAfter, "%%TODAY%%"},
                    DateCase{"4", std::nullopt, "%%TODAY"},
                    DateCase{"", std::nullopt, "%%TODAY%%"}));

TEST(ValuePicker, ListsTheSevenUnitsInOrder) {
    // The unit names must come in exactly this order.
    EXPECT_EQ(dateUnitTexts(), QStringList({"当日", "日前", "日後", "月前", "月後", "年前", "年後"}));
}

TEST(ValuePicker, ReadsAStoredQueryByItsNameWithoutTheMark) {
    // The " *" mark of a stored query is removed so the plain name is used.
    EXPECT_EQ(pickedTableName(QStringLiteral("受注一覧 *")), QStringLiteral("受注一覧"));
    EXPECT_EQ(pickedTableName(QStringLiteral("受注")), QStringLiteral("受注"));
}

struct KeyCase {
    const char* picked;
    std::optional<mdb::TypeCode> type;
    std::optional<const char*> key;
};

class PickedKey : public testing::TestWithParam<KeyCase> {};

TEST_P(PickedKey, IsDelimitedByTheFieldsType) {
    const std::optional<QString> key = keyTextOfPick(QString::fromUtf8(GetParam().picked), GetParam().type);
    // A nullopt expected key means the pick must produce no key at all.
    if (!GetParam().key) {
        EXPECT_FALSE(key.has_value());
        return;
    }
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, QString::fromUtf8(*GetParam().key));
}

// Date types are wrapped in #, parameters included, and text is wrapped in ' without doubling an
// inner quote. Numeric and memo values pass through unchanged, as does a value with no known type,
// and an empty text gives no key. Long decimal and big integer digits are kept exactly as picked.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickedKey,
    testing::Values(KeyCase{"2024/01/31", mdb::dbDate, "#2024/01/31#"},
                    KeyCase{"%%TODAY-1D%%", mdb::dbDate, "#%%TODAY-1D%%#"},
                    KeyCase{"%%TODAY%%", mdb::dbText, "'%%TODAY%%'"},
                    KeyCase{"3'5", mdb::dbText, "'3'5'"},
                    KeyCase{"%%TODAY+7D%%", mdb::dbLong, "%%TODAY+7D%%"},
                    KeyCase{"メモ", mdb::dbMemo, "メモ"},
                    KeyCase{"", mdb::dbText, std::nullopt},
                    KeyCase{"12", std::nullopt, "12"},
                    KeyCase{"2021/06/14 22:45:12.3456789", mdb::dbDateTimeExtended, "#2021/06/14 22:45:12.3456789#"},
                    KeyCase{"-0.0784734499180612994241100748", mdb::dbDecimal, "-0.0784734499180612994241100748"},
                    KeyCase{"9007199254740993", mdb::dbBigInt, "9007199254740993"}));

}  // namespace
