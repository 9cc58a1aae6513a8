// Numbers beyond what their type holds: every operator, conversion and aggregate that meets one
// gives the engine's error with its number (6 overflow, 5 invalid call, 11 division by zero),
// never an infinity, a garbage text, a Null or a 0; the values at the very edges still work.
// The sanitizer build runs these too, where a double converted to an integer it does not fit
// would stop the test.
#include "engine_fixture.h"

#include "mkmdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace tolvik::engine::testing {
namespace {

// An expression, or a whole statement, and the error number it must raise.
struct Overflowing {
    const char* expression;
    int number;
};

void PrintTo(const Overflowing& c, std::ostream* os) { *os << c.expression; }

class Overflow : public ::testing::TestWithParam<Overflowing> {};

// Each expression over the one row 番号 = 1 (金額 1000.5, 受注日 2024/03/01, 率 0.5), unless it
// aggregates the whole table (率: 0.5, 1.25, Null, 2, 0.1, 3.5).
TEST_P(Overflow, IsTheEngineError) {
    const mdb::Database& db = EngineFixture::instance().database();
    const QString expression = QString::fromUtf8(GetParam().expression);
    // Text starting with SELECT runs as written; anything else becomes a column over the single
    // row 番号 = 1.
    const QString sql = expression.startsWith(u"SELECT") ? expression
                                                         : QStringLiteral("SELECT %1 FROM 受注 WHERE 番号 = 1").arg(expression);
    const auto rs = open(db, sql);
    // On an unexpected success the message shows what run returned, to help see which value leaked
    // through.
    ASSERT_FALSE(rs.ok()) << sql.toStdString() << " gave " << run(db, sql).toStdString();
    EXPECT_EQ(rs.error().number, GetParam().number) << rs.error().message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Operators, Overflow,
    ::testing::Values(Overflowing{"1E+308 * 10", 6}, Overflowing{"1E+308 + 1E+308", 6}, Overflowing{"-1E+308 - 1E+308", 6},
                      Overflowing{"率 * 1E+308 * 4", 6}, Overflowing{"(1E+308 * 10) - (1E+308 * 10)", 6},
                      Overflowing{"1E+308 / 0.1", 6}, Overflowing{"10 ^ 400", 6}, Overflowing{"1 / 0", 11},
                      Overflowing{"1E+300 \\ 1", 6}, Overflowing{"1E+300 Mod 7", 6}, Overflowing{"2147483648 \\ 2", 6},
                      Overflowing{"-2147483648 \\ -1", 6}, Overflowing{"7 \\ 0.4", 11}, Overflowing{"7 Mod 0", 11},
                      Overflowing{"#9999/12/31# + 1", 6}, Overflowing{"#0100/01/01# - 1", 6}, Overflowing{"受注日 + 1E+300", 6},
                      Overflowing{"SELECT 番号 FROM 受注 WHERE 率 * 1E+308 * 10 > 0", 6}));

// Every term fits on its own, the largest being 3.5 * 5E+307 = 1.75E+308, but the non-Null rates
// sum to 7.35, which gives 3.675E+308 and passes the double maximum. Likewise 2024/03/01 (serial
// 45352) plus 2900000 is 2945352, still below 9999/12/31 (2958465), so only the sum leaves the
// date range. Grouped and ungrouped forms are both checked.
INSTANTIATE_TEST_SUITE_P(
    Aggregates, Overflow,
    ::testing::Values(Overflowing{"SELECT Sum(率 * 5E+307) FROM 受注", 6},
                      Overflowing{"SELECT 区分, Sum(率 * 5E+307) FROM 受注 GROUP BY 区分", 6},
                      Overflowing{"SELECT Sum(x) FROM (SELECT 1E+308 AS x FROM 受注) AS t", 6},
                      Overflowing{"SELECT Avg(率 * 5E+307) FROM 受注", 6},
                      Overflowing{"SELECT 区分, Avg(率 * 5E+307) FROM 受注 GROUP BY 区分", 6},
                      Overflowing{"SELECT StDev(率 * 5E+307) FROM 受注", 6}, Overflowing{"SELECT StDevP(率 * 5E+307) FROM 受注", 6},
                      Overflowing{"SELECT Var(率 * 5E+307) FROM 受注", 6},
                      Overflowing{"SELECT Sum(受注日 + 2900000) FROM 受注", 6},
                      Overflowing{"SELECT 区分, Sum(受注日 + 2900000) FROM 受注 GROUP BY 区分", 6},
                      Overflowing{"SELECT VarP(率 * 5E+307) FROM 受注", 6}));

// Hex refuses 2147483648, one past the Long range, and CByte refuses -1, below its range.
// CDbl('inf') expects 13 rather than 6, so that text is not read as an infinity. Left and Space
// with huge counts expect 5, not 6.
INSTANTIATE_TEST_SUITE_P(
    Conversions, Overflow,
    ::testing::Values(Overflowing{"Hex(-1E+300)", 6}, Overflowing{"Oct(1E+300)", 6}, Overflowing{"Hex(2147483648)", 6},
                      Overflowing{"Val('1e400')", 6}, Overflowing{"Val('-1e400')", 6}, Overflowing{"Val('&H7FFFFFFFFFFFFFFFF')", 6},
                      Overflowing{"CInt(1E+300)", 6}, Overflowing{"CLng(-1E+300)", 6}, Overflowing{"CByte(-1)", 6},
                      Overflowing{"CCur(1E+300)", 6}, Overflowing{"CSng(-1E+300)", 6}, Overflowing{"Round(1E+300) \\ 1", 6},
                      Overflowing{"'1e400' + 1", 6}, Overflowing{"CDbl('-1e400')", 6}, Overflowing{"CDbl('inf')", 13},
                      Overflowing{"Format('1e400', '0.00')", 6}, Overflowing{"Format(1E+308, 'Percent')", 6}, Overflowing{"Format(1E+308, '0%')", 6},
                      Overflowing{"Left('abc', -1E+300)", 5}, Overflowing{"Space(1E+300)", 5}));

// 2958466 is one day past 9999/12/31 and -657435 one day before 0100/01/01 (compare the edges
// below). DateAdd leaving the date range gives 5; 7976 years from 2024/03/01 lands in year 10000,
// while 7975 still works. DateSerial expects 6 when an argument passes 32767 but 5 when arguments
// that fit give a date out of range.
INSTANTIATE_TEST_SUITE_P(
    Dates, Overflow,
    ::testing::Values(Overflowing{"CDate(1E+300)", 6}, Overflowing{"CDate(2958466)", 6}, Overflowing{"CDate(-657435)", 6},
                      Overflowing{"Year(1E+300)", 6}, Overflowing{"Month(-1E+300)", 6}, Overflowing{"Second(1E+300)", 6},
                      Overflowing{"Weekday(1E+300)", 6}, Overflowing{"DateValue(1E+300)", 6}, Overflowing{"TimeValue(-1E+300)", 6},
                      Overflowing{"DatePart('yyyy', 1E+300)", 6}, Overflowing{"DateDiff('d', 0, 1E+300)", 6},
                      Overflowing{"DateDiff('d', -1E+300, 0)", 6}, Overflowing{"Format(1E+300, 'yyyy/mm/dd')", 6},
                      Overflowing{"Format(1E+300, 'General Date')", 6}, Overflowing{"Format(CDbl(3E+6), 'Short Date')", 6},
                      Overflowing{"DateAdd('d', 1, 1E+300)", 6}, Overflowing{"DateAdd('d', 1E+10, 受注日)", 5},
                      Overflowing{"DateAdd('yyyy', 7976, 受注日)", 5}, Overflowing{"DateAdd('yyyy', -1925, 受注日)", 5}, Overflowing{"DateAdd('m', -1E+300, 受注日)", 5},
                      Overflowing{"DateAdd('h', 1E+300, 受注日)", 5}, Overflowing{"DateAdd('s', -1E+20, 受注日)", 5},
                      Overflowing{"DateSerial(2000, 1E+10, 1)", 6}, Overflowing{"DateSerial(2000, 32768, 1)", 6},
                      Overflowing{"DateSerial(-1E+300, 1, 1)", 6}, Overflowing{"DateSerial(9999, 13, 1)", 5},
                      Overflowing{"DateSerial(100, 1, 0)", 5}, Overflowing{"TimeSerial(1E+10, 0, 0)", 6}));

// An expression over row 1 and the exact text run must return for it.
struct Edge {
    const char* expression;
    const char* expected;
};

void PrintTo(const Edge& c, std::ostream* os) { *os << c.expression; }

class AtTheEdge : public ::testing::TestWithParam<Edge> {};

TEST_P(AtTheEdge, StillGivesTheValue) {
    const mdb::Database& db = EngineFixture::instance().database();
    const QString sql = QStringLiteral("SELECT %1 FROM 受注 WHERE 番号 = 1").arg(QString::fromUtf8(GetParam().expression));
    EXPECT_EQ(run(db, sql).toStdString(), GetParam().expected) << sql.toStdString();
}

// These values sit just inside each limit. -7 Mod 3 keeps the dividend's sign. Hex and Oct of
// negatives show the 32-bit form. Abs(-2147483648) yields 2147483648 rather than overflowing. The
// smallest denormal formats as 4.94E-324. Val of 1e-400 underflows to 0 instead of failing. A huge
// start or length in Mid or Left is clamped to the text.
INSTANTIATE_TEST_SUITE_P(
    Values, AtTheEdge,
    ::testing::Values(Edge{"1E+308 * 1.5", "1.5E+308"}, Edge{"-1E+308 - 7E+307", "-1.7E+308"}, Edge{"1E-300 * 1E-300", "0"},
                      Edge{"2147483647 \\ 1", "2147483647"}, Edge{"-2147483648 \\ 1", "-2147483648"}, Edge{"-7 Mod 3", "-1"},
                      Edge{"CDate(2958465.5)", "9999/12/31 12:00:00"}, Edge{"CDate(-657434)", "0100/01/01"},
                      Edge{"#9999/12/31# + 0.5", "9999/12/31 12:00:00"}, Edge{"#0100/01/02# - 1", "0100/01/01"},
                      Edge{"Year(#9999/12/31#)", "9999"}, Edge{"Sum(受注日)", "2024/03/01"}, Edge{"DateAdd('yyyy', 7975, 受注日)", "9999/03/01"},
                      Edge{"DateAdd('yyyy', -1924, 受注日)", "0100/03/01"}, Edge{"DateSerial(2000, 32767, 1)", "4730/07/01"},
                      Edge{"DateSerial(9999, 12, 31)", "9999/12/31"}, Edge{"Hex(-1)", "FFFFFFFF"}, Edge{"Oct(-1)", "37777777777"},
                      Edge{"Hex(2147483647)", "7FFFFFFF"}, Edge{"Hex(-2147483648)", "80000000"}, Edge{"Val('1e-400')", "0"},
                      Edge{"Val('1.7e308')", "1.7E+308"}, Edge{"IsNumeric('1e400')", "False"}, Edge{"CDbl('1.7e308')", "1.7E+308"}, Edge{"Val('&HFFFF')", "65535"}, Edge{"Round(1E+303, 2)", "1E+303"},
                      Edge{"Round(1, 400)", "1"}, Edge{"Int(-1E+300)", "-1E+300"}, Edge{"Fix(2147483647)", "2147483647"},
                      Edge{"Abs(-2147483648)", "2147483648"}, Edge{"Format(5E-324, '0.00E+00')", "4.94E-324"},
                      Edge{"Format(1E+300, 'Scientific')", "1.00E+300"}, Edge{"Mid('abc', 1E+300)", ""},
                      Edge{"Left('abc', 1E+300)", "abc"}));

// A stored infinity or NaN is no number of any type, nor is a date far beyond the years 100 to
// 9999 any date: the table is damaged, whichever column holds it and whether the statement
// reads the table as it is or computes over it.
TEST(StoredNumbers, AnInfinityOrNaNIsDamageNamingTheTable) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Stored {
        const char* column;
        mkmdb::Value value;
    };
    // Each case damages one column of row 2 only; DateTime{1e10} lies far past 9999.
    for (const Stored& stored : {Stored{"d", infinity}, Stored{"d", nan}, Stored{"s", -infinity}, Stored{"s", nan},
                                 Stored{"t", mkmdb::DateTime{nan}}, Stored{"t", mkmdb::DateTime{-infinity}},
                                 Stored{"t", mkmdb::DateTime{1e10}}}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("numbers.mdb"));
        mkmdb::Database description;
        auto& table = description.addTable("数値", {{"n", mkmdb::dbLong}, {"d", mkmdb::dbDouble}, {"s", mkmdb::dbSingle}, {"t", mkmdb::dbDate}});
        table.addRow({1, 1.5, 2.5f, mkmdb::DateTime{1}});
        const std::string column = stored.column;
        // The columns not under test keep row 1's values, so the damaged value is the only one.
        table.addRow({2, column == "d" ? stored.value : 1.5, column == "s" ? stored.value : 2.5f,
                      column == "t" ? stored.value : mkmdb::DateTime{1}});
        ASSERT_TRUE(description.write(path.toStdString()).ok());
        auto database = mdb::Database::open(path);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        // Both a plain read of the table and a statement that computes over the column must report
        // the damage.
        for (const QString& sql : {QStringLiteral("SELECT * FROM 数値"), QStringLiteral("SELECT n, %1 * 2 FROM 数値").arg(stored.column)}) {
            auto opened = open(**database, sql);
            // The error may come when opening or only while reading rows, so moveLast forces every
            // row to be read.
            const Error error = opened.ok() ? (*opened)->moveLast().error() : opened.error();
            EXPECT_EQ(error.number, 3343) << stored.column << " " << sql.toStdString() << ": " << error.message.toStdString();
            // The message must name the table in single quotes.
            EXPECT_TRUE(error.message.contains(u"'数値'")) << error.message.toStdString();
        }
    }
}

}  // namespace
}  // namespace tolvik::engine::testing
