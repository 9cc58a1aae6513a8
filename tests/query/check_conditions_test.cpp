/*
 * Tests checkConditions, which looks over a QuerySetup before it is run. It returns either the
 * first failure, with a message and the control to focus, or a pass with the parsed maximum row
 * count. The table cases fix the order of the checks: the output list first, then the set rows in
 * index order. Within a row the order is empty keys, then LIKE on a non-text type, then the key
 * form for the field's type, and the maximum count comes last. Separate tests cover parsing of the
 * maximum count, FocusTarget object names and isNumberLiteral.
 */
#include "query/check_conditions.h"

#include "setup_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tolvik::query;
using namespace tolvik::query::fixtures;

// These messages are compared exactly with the checker's failure text, so any change of wording
// there has to be mirrored here.
const QString kNoItem = QStringLiteral("選択項目は最低１項目選んでください");
const QString kNoKey = QStringLiteral("検索条件を入力してください");
const QString kLike = QStringLiteral("曖昧検索はテキスト以外にはできません");
const QString kNumber = QStringLiteral("数字を入力してください");
const QString kDate = QStringLiteral("日付データは＃で括ってください");
const QString kText = QStringLiteral("テキストデータは’で括ってください");
const QString kMax = QStringLiteral("最大取得件数をセットしてください");

// Short names for the field type codes a condition row can carry. Passing std::nullopt instead
// stands for a field whose type is not known; such rows skip the type checks but still need their
// keys.
constexpr tolvik::mdb::TypeCode kLong = tolvik::mdb::dbLong;
constexpr tolvik::mdb::TypeCode kCurrency = tolvik::mdb::dbCurrency;
constexpr tolvik::mdb::TypeCode kDateType = tolvik::mdb::dbDate;
constexpr tolvik::mdb::TypeCode kTextType = tolvik::mdb::dbText;
constexpr tolvik::mdb::TypeCode kMemo = tolvik::mdb::dbMemo;
constexpr tolvik::mdb::TypeCode kBoolean = tolvik::mdb::dbBoolean;

// focus is compared only when a failure is expected. A passing case leaves it default-constructed.
struct CheckCase {
    const char* name;
    std::function<QuerySetup()> setup;
    QString message;  // empty: passes
    FocusTarget focus;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckConditionsCases : public testing::TestWithParam<CheckCase> {};

// Besides the message and focus, a failing case must report no maxCount.
TEST_P(CheckConditionsCases, FirstFailureOrPass) {
    const CheckCase& c = GetParam();
    const ConditionCheck check = checkConditions(c.setup());
    if (c.message.isEmpty()) {
        // gtest evaluates the streamed message only when the expectation fails, which is exactly
        // when failure is set and can be dereferenced.
        EXPECT_TRUE(check.passed()) << check.failure->message.toStdString();
        return;
    }
    // ASSERT ends the test here, so the lines below never dereference an empty failure.
    ASSERT_FALSE(check.passed());
    EXPECT_EQ(check.failure->message, c.message);
    EXPECT_EQ(check.failure->focus, c.focus);
    EXPECT_FALSE(check.maxCount);
}

// Row 0 uses field f with an And connector and the given type. The output list stays a, so the
// empty-output check passes.
QuerySetup oneRow(std::optional<tolvik::mdb::TypeCode> type, Pattern pattern, const char16_t* key1, const char16_t* key2 = u"") {
    QuerySetup setup = makeSetup(u"T", {u"a"});
    setup.conditions[0] = condition(u"f", pattern, key1, key2, Connector::And, type);
    return setup;
}

CheckCase passes(const char* name, std::function<QuerySetup()> setup) {
    return CheckCase{name, std::move(setup), QString(), FocusTarget{}};
}

// row defaults to -1 for controls outside the condition rows, such as lstSelected and txtMax.
CheckCase fails(const char* name, std::function<QuerySetup()> setup, const QString& message, const char* control,
                int row = -1) {
    return CheckCase{name, std::move(setup), message, FocusTarget{QString::fromLatin1(control), row}};
}

INSTANTIATE_TEST_SUITE_P(
    Checks, CheckConditionsCases,
    testing::Values(
        fails("NoOutputItemComesFirst",
              [] {
                  // Row 0's key is empty, yet the failure expected is the output one, so that
                  // check runs before any row is looked at.
                  QuerySetup setup = oneRow(kDateType, Pattern::Equal, u"");
                  setup.outputs.clear();
                  return setup;
              },
              kNoItem, "lstSelected"),
        passes("NoConditions", [] { return makeSetup(u"T", {u"a"}); }),
        fails("EmptyKey1", [] { return oneRow(kTextType, Pattern::Equal, u"   "); }, kNoKey, "txtKey1", 0),
        fails("EmptyKey2OfRange", [] { return oneRow(kLong, Pattern::Range, u"10", u" "); }, kNoKey, "txtKey2", 0),
        passes("RangeOnNumbers", [] { return oneRow(kLong, Pattern::Range, u"10", u"20"); }),
        passes("DisabledKey2IsNotLookedAt", [] { return oneRow(kLong, Pattern::Equal, u"10", u"abc"); }),
        fails("EarlierRowFirst",
              [] {
                  // Row 0's bare date fails before row 1's empty key is reached. A whole row is
                  // checked before the next row starts.
                  QuerySetup setup = oneRow(kDateType, Pattern::Equal, u"2024/01/31");
                  setup.conditions[1] = condition(u"g", Pattern::Equal, u"", u"", Connector::And, kTextType);
                  return setup;
              },
              kDate, "txtKey1", 0),
        fails("LaterRowReportedWithItsIndex",
              [] {
                  // Row 0 passes. Row 2's key1 'a' is accepted, but its unquoted key2 fails, so
                  // focus goes to txtKey2 in row 2.
                  QuerySetup setup = oneRow(kDateType, Pattern::Equal, u"#2024/01/31#");
                  setup.conditions[2] = condition(u"g", Pattern::Range, u"'a'", u"b", Connector::And, kTextType);
                  return setup;
              },
              kText, "txtKey2", 2),
        passes("UnsetRowsNotLookedAt",
               [] {
                   // An unset row with an empty key still passes, because only set rows are
                   // checked.
                   QuerySetup setup = oneRow(kDateType, Pattern::Equal, u"");
                   setup.conditions[0].set = false;
                   return setup;
               }),
        passes("NumberNullLowerCase", [] { return oneRow(kLong, Pattern::Equal, u"null"); }),
        passes("NumberTrimmed", [] { return oneRow(kCurrency, Pattern::Equal, u"  -1.5e3 "); }),
        fails("NumberWithLetters", [] { return oneRow(kLong, Pattern::Equal, u"12abc"); }, kNumber, "txtKey1", 0),
        fails("NumberKey2HasNoNullException", [] { return oneRow(kLong, Pattern::Range, u"1", u"NULL"); }, kNumber,
              "txtKey2", 0),
        passes("DateEnclosed", [] { return oneRow(kDateType, Pattern::Equal, u"#2024/01/31#"); }),
        passes("DateParameterEnclosed", [] { return oneRow(kDateType, Pattern::Range, u"#%%TODAY-1D%%#", u"#x#"); }),
        passes("DateLoneHash", [] { return oneRow(kDateType, Pattern::Equal, u"#"); }),
        passes("DateNull", [] { return oneRow(kDateType, Pattern::NotEqual, u" NuLl "); }),
        fails("DateBare", [] { return oneRow(kDateType, Pattern::Equal, u"2024/01/31"); }, kDate, "txtKey1", 0),
        fails("DateOpenOnly", [] { return oneRow(kDateType, Pattern::Equal, u"#2024/01/31"); }, kDate, "txtKey1", 0),
        fails("DateParameterBare", [] { return oneRow(kDateType, Pattern::Equal, u"%%TODAY-1D%%"); }, kDate,
              "txtKey1", 0),
        passes("TextQuoted", [] { return oneRow(kTextType, Pattern::Equal, u"'abc'"); }),
        passes("TextLikeQuoted", [] { return oneRow(kTextType, Pattern::Like, u"'*abc*'"); }),
        passes("TextNullKey1", [] { return oneRow(kTextType, Pattern::Equal, u"NULL"); }),
        fails("TextBare", [] { return oneRow(kTextType, Pattern::Equal, u"abc"); }, kText, "txtKey1", 0),
        fails("TextDoubleQuotes", [] { return oneRow(kTextType, Pattern::Equal, u"\"abc\""); }, kText, "txtKey1", 0),
        fails("TextNullKey2", [] { return oneRow(kTextType, Pattern::Range, u"'a'", u"NULL"); }, kText, "txtKey2", 0),
        fails("LikeOnMemo", [] { return oneRow(kMemo, Pattern::Like, u"'a*'"); }, kLike, "cmbPtn", 0),
        fails("LikeBeforeKeyForm", [] { return oneRow(kLong, Pattern::Like, u"x"); }, kLike, "cmbPtn", 0),
        fails("EmptyKeyBeforeLike", [] { return oneRow(kLong, Pattern::Like, u""); }, kNoKey, "txtKey1", 0),
        passes("MemoAnyKey", [] { return oneRow(kMemo, Pattern::Equal, u"anything"); }),
        passes("BooleanAnyKey", [] { return oneRow(kBoolean, Pattern::Equal, u"True"); }),
        passes("UnknownTypeNoTypeChecks", [] { return oneRow(std::nullopt, Pattern::Like, u"x"); }),
        fails("UnknownTypeStillNeedsKeys",
              [] { return oneRow(std::nullopt, Pattern::Range, u"x", u""); }, kNoKey, "txtKey2", 0),
        fails("MaximumEmpty",
              [] {
                  // Maximum text made only of blanks counts as empty when limitCount is on.
                  QuerySetup setup = makeSetup(u"T", {u"a"});
                  setup.limitCount = true;
                  setup.maxText = QStringLiteral("  ");
                  return setup;
              },
              kMax, "txtMax"),
        fails("KeysBeforeMaximum",
              [] {
                  // The bare text key fails before the empty maximum is reported, so the maximum
                  // is checked after all rows.
                  QuerySetup setup = oneRow(kTextType, Pattern::Equal, u"x");
                  setup.limitCount = true;
                  setup.maxText.clear();
                  return setup;
              },
              kText, "txtKey1", 0)),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// Every case passes, so an odd maximum text never fails the check. After trimming, the leading
// number is taken: 12ab gives 12, abc gives 0 and -5 keeps its sign, and 99999 is kept as is. With
// limitCount off, the text is ignored and maxCount stays empty.
TEST(CheckConditions, MaximumCount) {
    struct Case {
        bool limit;
        const char16_t* text;
        std::optional<int32_t> maxCount;
    };
    const Case cases[] = {
        {true, u"16383", 16383}, {true, u"0", 0},         {true, u" 20 ", 20},      {true, u"99999", 99999},
        {true, u"12ab", 12},     {true, u"abc", 0},        {true, u"-5", -5},       {false, u"", std::nullopt}, {false, u"500", std::nullopt},
    };
    for (const Case& c : cases) {
        QuerySetup setup = makeSetup(u"T", {u"a"});
        setup.limitCount = c.limit;
        setup.maxText = QString::fromUtf16(c.text);
        const ConditionCheck check = checkConditions(setup);
        EXPECT_TRUE(check.passed()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(check.maxCount, c.maxCount) << QString::fromUtf16(c.text).toStdString();
    }
}

// For a row control, objectName appends an underscore and the row; for row -1 it returns the bare
// name.
TEST(CheckConditions, FocusObjectNames) {
    EXPECT_EQ((FocusTarget{QStringLiteral("txtKey2"), 1}.objectName()), QStringLiteral("txtKey2_1"));
    EXPECT_EQ((FocusTarget{QStringLiteral("lstSelected"), -1}.objectName()), QStringLiteral("lstSelected"));
}

// Accepted: an optional sign, digits with at most one dot and at least one digit, and an optional
// exponent with digits of its own; blanks and tabs may surround the number. Refused: grouping
// commas, currency signs, full-width digits, hex forms and NULL. Only key1 of a number field gets
// a separate NULL exception.
TEST(IsNumberLiteral, WhatTheEngineReadsAsOneNumber) {
    const std::pair<const char16_t*, bool> cases[] = {
        {u"0", true},      {u"12", true},     {u"-12", true},     {u"+12", true},    {u"1.5", true},
        {u".5", true},     {u"5.", true},     {u"-.5", true},     {u"1e3", true},    {u"1E+3", true},
        {u"1.5e-3", true}, {u".5E10", true},  {u"", false},       {u"-", false},     {u".", false},
        {u"+.", false},    {u"e3", false},    {u"1e", false},     {u"1e+", false},   {u"1.2.3", false},
        {u"12abc", false}, {u"1 2", false},   {u" 12", true},    {u"\t12 ", true},    {u"1,000", false}, {u"￥100", false},
        {u"$1", false},    {u"１２", false},  {u"&H1F", false},   {u"1d3", false},   {u"--1", false},
        {u"1e3.5", false}, {u"NULL", false},  {u"0x10", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(isNumberLiteral(QString::fromUtf16(text)), expected) << QString::fromUtf16(text).toStdString();
}

}  // namespace
