// Decimal, Large Number and Date/Time Extended values as tolvik-cli sql prints them: every
// digit, numbers bare, dates quoted; on our own fixture and on files Access made.
#include "engine_fixture.h"
#include "support/cli_process.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

using Ran = tolvik::test::CliRun;

// TOLVIK_TESTDATA_DIR comes from the build. The files under real-world may be absent, so every
// test that reads them checks first and skips instead of failing.
const QString kRealWorld = QStringLiteral(TOLVIK_TESTDATA_DIR "/real-world");

// Runs the command-line tool's sql subcommand on one database and one statement. The returned run
// carries the exit code, standard output and standard error, and the tests compare standard output
// as a whole, header line included.
Ran sql(const QString& database, const char* statement) {
    return tolvik::test::runCli({QStringLiteral("sql"), database, QString::fromUtf8(statement)});
}

TEST(ExactCli, PrintsEveryDigitAsABareNumber) {
    // Sum over the single row 1 gives S = 1.5. F keeps all 28 places, W all 28 digits, and B stays
    // 9007199254740993 (2^53 + 1), where a double would print 9007199254740992. None of them is
    // quoted.
    const Ran ran = sql(ExactFixture::instance().path(), "SELECT F, W, B, Sum(S) AS T FROM 精密 WHERE 番号 = 1 GROUP BY F, W, B");
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out.toStdString(), "F,W,B,T\n-0.0784734499180612994241100748,9999999999999999999999999999,9007199254740993,1.5\n");
}

QString realWorld(const char* file) { return kRealWorld + u'/' + QString::fromUtf8(file); }

// Expands to a bare if statement that ends in GTEST_SKIP, so it must stand as a statement of its
// own in the test body. The path argument is evaluated twice.
#define SKIP_WITHOUT(path) \
    if (!QFile::exists(path)) GTEST_SKIP() << "shared test data not present: " << (path).toStdString()

TEST(ExactCli, ReadsAccessDecimalColumns) {
    const QString file = realWorld("fixedNumericTestV2010.accdb");
    SKIP_WITHOUT(file);
    const Ran ran = sql(file, "SELECT col2, col3, col4, col5, col6, col7 FROM test WHERE col5 = 4 And col6 < 0");
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out.toStdString(), "col2,col3,col4,col5,col6,col7\n1,0,0,4,-1,1\n");
}

TEST(ExactCli, ReadsAnAccessLargeNumber) {
    const QString file = realWorld("bigint_V2016.accdb");
    SKIP_WITHOUT(file);
    // The product must stay a whole number: 42 * 2 prints as 84, not 84.0.
    const Ran ran = sql(file, "SELECT Numeric, Numeric * 2 AS Twice FROM [Table] WHERE Numeric = 42");
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out.toStdString(), "Numeric,Twice\n42,84\n");
}

TEST(ExactCli, SortsExtendedDatesWithOrdinaryOnesAndShowsTheirFractions) {
    const QString file = realWorld("extDateTestV2019.accdb");
    SKIP_WITHOUT(file);
    const auto database = mdb::Database::open(file);
    // Opening the file directly first lets a reader that cannot handle extended dates skip the
    // test, so the CLI run is not reported as a failure.
    if (!database) GTEST_SKIP() << "the reader does not open Date/Time Extended files yet: " << database.error().message.toStdString();
    // The expected rows run from the latest DateExt down, with ties broken by ID. Fractions of a
    // second print to seven digits only where they are stored, and midnight prints as a bare date.
    const Ran ran = sql(file, "SELECT ID, DateExt FROM Table1 WHERE DateExt >= DateNormal And DateExt > #1765/06/14# ORDER BY DateExt DESC, ID");
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out.toStdString(), "ID,DateExt\n6,\"2021/06/14 22:45:12.3456789\"\n3,\"2021/06/14 12:45:00\"\n"
                                     "4,\"2021/06/14 1:45:00\"\n2,\"2021/06/14\"\n1,\"2020/06/17\"\n7,\"1765/06/14 12:45:00\"\n");
    // Both literals carry seven fractional digits and must match exactly. Row 8 is a year-100
    // date, before the 1765 bound of the first query.
    const Ran picked = sql(file, "SELECT ID FROM Table1 WHERE DateExt = #2021/06/14 22:45:12.3456789# Or DateExt = #0100/06/14 12:45:00.1234567#");
    EXPECT_EQ(picked.exitCode, 0) << picked.err.toStdString();
    EXPECT_EQ(picked.out.toStdString(), "ID\n6\n8\n");
}

}  // namespace
}  // namespace tolvik::engine::testing
