// The built-in functions people use in queries, each evaluated on row 1 of the fixture
// (番号 1, 得意先 山田商事, 金額 1000.5, 受注日 2024/03/01, 数量 10, 済 True, 備考 memo a) with
// Date() fixed at 2024/03/10 12:00. Expected values as the engine gives them.
#include "common/error_catalog.h"
#include "engine/functions/jet_functions.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

// An expression put into the select list, and the single line run() should render for it.
struct Call {
    const char* expression;
    const char* expected;
};

void PrintTo(const Call& c, std::ostream* os) { *os << c.expression; }

class Functions : public ::testing::TestWithParam<Call> {};

TEST_P(Functions, Evaluate) {
    const mdb::Database& db = EngineFixture::instance().database();
    // Restricting to 番号 = 1 gives exactly one row, so the expected text never holds a "\n".
    const QString sql = QStringLiteral("SELECT %1 FROM 受注 WHERE 番号 = 1").arg(QString::fromUtf8(GetParam().expression));
    EXPECT_EQ(run(db, sql).toStdString(), GetParam().expected) << sql.toStdString();
}

// IIf(Null, 1, 2) takes the false branch. Nz(Null) with no fallback joins with & as an empty
// string, giving "a".
INSTANTIATE_TEST_SUITE_P(
    Logic, Functions,
    ::testing::Values(Call{"IIf(数量 > 5, 'many', 'few')", "many"}, Call{"IIf(Null, 1, 2)", "2"}, Call{"Nz(Null, 'x')", "x"},
                      Call{"Nz(数量, 0)", "10"}, Call{"Nz(Null) & 'a'", "a"}, Call{"IsNull(得意先)", "False"},
                      Call{"IsNull(Null)", "True"}, Call{"Switch(数量 > 20, 'a', 数量 > 5, 'b')", "b"},
                      Call{"Choose(2, 'a', 'b', 'c')", "b"}));

// Str(42) keeps a leading space where the sign would go, but Str(-4.5) does not. Val skips the
// inner spaces of ' 1 2.5abc' and stops at the first letter, giving 12.5. UCase also folds
// full-width letters.
INSTANTIATE_TEST_SUITE_P(
    Text, Functions,
    ::testing::Values(Call{"Left(得意先, 2)", "山田"}, Call{"Right(得意先, 2)", "商事"}, Call{"Mid(得意先, 2, 2)", "田商"},
                      Call{"Mid(得意先, 3)", "商事"}, Call{"Len(得意先)", "4"}, Call{"Len(12345)", "5"},
                      Call{"'[' & Trim('  a b  ') & ']'", "[a b]"}, Call{"'[' & LTrim('  a ') & ']'", "[a ]"},
                      Call{"'[' & RTrim(' a  ') & ']'", "[ a]"}, Call{"UCase('aBc')", "ABC"}, Call{"LCase('aBc')", "abc"},
                      Call{"UCase('ａｂ')", "ＡＢ"}, Call{"InStr('abcabc', 'C')", "3"}, Call{"InStr(4, 'abcabc', 'c')", "6"},
                      Call{"InStr('abc', 'x')", "0"}, Call{"InStr(Null, 'x')", "Null"}, Call{"Replace('aXbxc', 'x', '-')", "a-b-c"},
                      Call{"Left$(備考, 4)", "memo"}, Call{"Str(42)", " 42"}, Call{"Str(-4.5)", "-4.5"}, Call{"CStr(1.5)", "1.5"},
                      Call{"CStr(受注日)", "2024/03/01"}, Call{"CStr(済)", "True"}, Call{"Space(2) & 'a'", "  a"},
                      Call{"String(3, '*')", "***"}, Call{"Chr(65)", "A"}, Call{"Asc('A')", "65"}, Call{"StrComp('a', 'A')", "0"},
                      Call{"'a' & 1 & True & #2024/01/02#", "a1True2024/01/02"}, Call{"Val(' 1 2.5abc')", "12.5"},
                      Call{"Val('abc')", "0"}, Call{"Hex(255)", "FF"}));

// CInt and CLng round halves to even: 2.5 gives 2, 3.5 gives 4 and −2.5 gives −2. The double
// nearest 1.005 lies just below it, so Round(1.005, 2) gives 1.00, shown as 1. CCur(1000.5 / 3)
// gives 333.5. '2' + 3 adds to 5, while '2' + '3' joins to 23.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Functions,
    ::testing::Values(Call{"CInt(2.5)", "2"}, Call{"CInt(3.5)", "4"}, Call{"CInt('12')", "12"}, Call{"CLng(-2.5)", "-2"},
                      Call{"CSng(1.1)", "1.1"}, Call{"CDbl('1,234.5')", "1234.5"}, Call{"CCur(金額 / 3)", "333.5"},
                      Call{"CBool(5)", "True"}, Call{"CBool(0)", "False"}, Call{"Int(-2.5)", "-3"}, Call{"Fix(-2.5)", "-2"},
                      Call{"Abs(-3)", "3"}, Call{"Sgn(-0.5)", "-1"}, Call{"Round(2.5)", "2"}, Call{"Round(2.345, 2)", "2.34"},
                      Call{"Round(1.005, 2)", "1"}, Call{"Round(金額, 0)", "1000"}, Call{"Sqr(16)", "4"},
                      Call{"1 / 3", "0.333333333333333"}, Call{"1E+20 * 10", "1E+21"}, Call{"金額 * 2", "2001"},
                      Call{"数量 + 0.5", "10.5"}, Call{"'2' + 3", "5"}, Call{"'2' + '3'", "23"}));

// 受注日 2024/03/01 is a Friday, so Weekday gives 6 counting from Sunday and 5 counting from Monday.
// DatePart('y') gives 31 + 29 + 1 = 61. DateSerial(2024, 2, 30) rolls over into March, and day 0
// of 24/1 is the day before 2024/01/01. DateDiff('yyyy') counts the one year boundary between
// 12/31 and 01/01.
INSTANTIATE_TEST_SUITE_P(
    Dates, Functions,
    ::testing::Values(Call{"Date()", "2024/03/10"}, Call{"Now()", "2024/03/10 12:00:00"}, Call{"Time()", "12:00:00"},
                      Call{"Year(受注日)", "2024"}, Call{"Month(受注日)", "3"}, Call{"Day(受注日)", "1"},
                      Call{"Hour(#2024/01/01 13:45:10#)", "13"}, Call{"Minute(#13:45:10#)", "45"}, Call{"Second(#13:45:10#)", "10"},
                      Call{"Weekday(受注日)", "6"}, Call{"Weekday(受注日, 2)", "5"}, Call{"DateAdd('d', 30, 受注日)", "2024/03/31"},
                      Call{"DateAdd('m', 1, #2024/01/31#)", "2024/02/29"}, Call{"DateAdd('yyyy', -1, #2024/02/29#)", "2023/02/28"},
                      Call{"DateAdd('h', 36, 受注日)", "2024/03/02 12:00:00"}, Call{"DateAdd('ww', 1, 受注日)", "2024/03/08"},
                      Call{"DateDiff('d', #2024/01/01#, 受注日)", "60"}, Call{"DateDiff('m', #2023/12/31#, #2024/01/01#)", "1"},
                      Call{"DateDiff('yyyy', #2023/12/31#, #2024/01/01#)", "1"}, Call{"DateDiff('h', #1:59#, #3:01#)", "2"},
                      Call{"DatePart('q', 受注日)", "1"}, Call{"DatePart('y', 受注日)", "61"}, Call{"DatePart('ww', #2024/01/07#)", "2"},
                      Call{"DateSerial(2024, 2, 30)", "2024/03/01"}, Call{"DateSerial(2024, 13, 1)", "2025/01/01"},
                      Call{"DateSerial(24, 1, 0)", "2023/12/31"}, Call{"TimeSerial(13, 5, 0)", "13:05:00"},
                      Call{"DateValue('2024/03/05')", "2024/03/05"}, Call{"DateValue(#2024/03/05 10:00#)", "2024/03/05"},
                      Call{"TimeValue(#2024/03/05 10:00#)", "10:00:00"}, Call{"CDate('2024年3月5日')", "2024/03/05"},
                      Call{"CDate(45356)", "2024/03/05"}, Call{"受注日 > '2024/02/01'", "True"}, Call{"IsDate('2024/2/30')", "False"},
                      Call{"IsDate('2024/2/29')", "True"}, Call{"MonthName(3)", "3月"}, Call{"WeekdayName(1)", "日曜日"}));

// Unknown format letters such as aaa are copied through as they stand. 'Currency' rounds 1234.5 to
// whole yen, giving ¥1,235. Format(Null, '0') stays Null rather than becoming text.
INSTANTIATE_TEST_SUITE_P(
    Format, Functions,
    ::testing::Values(Call{"Format(受注日, 'yyyy/mm/dd')", "2024/03/01"}, Call{"Format(受注日, 'yyyymmdd')", "20240301"},
                      Call{"Format(#2024/03/05 14:07:09#, 'hh:nn:ss')", "14:07:09"},
                      Call{"Format(#2024/03/05 14:07:09#, 'h:mm AM/PM')", "2:07 PM"},
                      Call{"Format(受注日, 'yyyy年m月d日(aaa)')", "2024年3月1日(aaa)"}, Call{"Format(受注日, 'ddd')", "金"},
                      Call{"Format(受注日, 'Long Date')", "2024年3月1日"}, Call{"Format(受注日, 'Short Date')", "2024/03/01"},
                      Call{"Format(1234567.891, '#,##0.00')", "1,234,567.89"}, Call{"Format(5, '000')", "005"},
                      Call{"Format(0.256, '0.0%')", "25.6%"}, Call{"Format(1234567, '000-0000')", "123-4567"},
                      Call{"Format(-3, '0;(0)')", "(3)"}, Call{"Format(0, '0;-0;ゼロ')", "ゼロ"}, Call{"Format(1234.5, 'Standard')", "1,234.50"},
                      Call{"Format(1234.5, 'Fixed')", "1234.50"}, Call{"Format(0.5, 'Percent')", "50.00%"},
                      Call{"Format(1234.5, 'Currency')", "¥1,235"}, Call{"Format(済, 'Yes/No')", "Yes"}, Call{"Format(1.5)", "1.5"},
                      Call{"Format('abc', '>')", "ABC"}, Call{"Format('2024/3/5', 'yyyy-mm-dd')", "2024-03-05"},
                      Call{"Format(Null, '0')", "Null"}));

// Every function of the engine's table runs with as few and as many arguments as its row
// allows, and refuses one more: the emitter and SQLite read the same row.
TEST(FunctionTable, EveryFunctionRunsOverItsWholeArgumentRange) {
    const mdb::Database& db = EngineFixture::instance().database();
    // Each entry's minArgs and maxArgs decide which argument counts are tried.
    for (const JetFunction& f : jetFunctions()) {
        // Switch takes pairs; a long list is tried at 4.
        const int most = std::min(f.maxArgs, 4);
        // For example, minArgs 1 and maxArgs 2 tries 1, 2 and 3 arguments, where 3 must be
        // refused. When minArgs equals the cap, the same count simply runs twice.
        for (const int count : {f.minArgs, most, most + 1}) {
            QStringList args;
            // The first argument is the Integer column 数量 (10 on row 1) and every later one is the
            // literal 1, giving calls such as Left(数量, 1).
            for (int i = 0; i < count; ++i) args << (i == 0 ? QStringLiteral("数量") : QStringLiteral("1"));
            const QString sql = QStringLiteral("SELECT %1(%2) FROM 受注 WHERE 番号 = 1").arg(QLatin1String(f.name), args.join(u", "));
            auto rows = open(db, sql);
            // Only counts above maxArgs must fail, and the failure must name the argument count in
            // its message.
            if (count > f.maxArgs) {
                ASSERT_FALSE(rows.ok()) << sql.toStdString();
                EXPECT_TRUE(rows.error().message.contains(QStringLiteral("引数の数"))) << rows.error().message.toStdString();
            } else {
                // A call within range may still be rejected for its argument types. It only fails
                // this check when the error is kUnexpected, the internal-failure number.
                EXPECT_TRUE(rows.ok() || rows.error().number != kUnexpected)
                    << sql.toStdString() << ": " << rows.error().message.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace tolvik::engine::testing
