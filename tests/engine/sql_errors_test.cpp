// Statements the engine refuses: each gives the engine's number and a message that names
// what is wrong, never a crash; hostile statements change nothing anywhere.
#include "engine_fixture.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

// SHA-256 of the whole file, or an empty array when the file cannot be opened; the test rejects an
// empty result, so two failed reads never compare equal.
QByteArray checksum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// One refused statement with the engine number it must fail with.
struct Refused {
    const char* name;
    QString sql;
    int number;
    const char* named;  // a part of the message that says what is wrong
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class Errors : public ::testing::TestWithParam<Refused> {};

// open must fail; its number is compared, then the message must contain the named text, and the
// message is printed when either check fails.
TEST_P(Errors, CarryTheEngineNumberAndNameTheFault) {
    const mdb::Database& db = EngineFixture::instance().database();
    const auto rs = open(db, GetParam().sql);
    ASSERT_FALSE(rs.ok());
    EXPECT_EQ(rs.error().number, GetParam().number) << rs.error().message.toStdString();
    EXPECT_TRUE(rs.error().message.contains(QString::fromUtf8(GetParam().named))) << rs.error().message.toStdString();
}

// An unknown name is taken as a parameter and the message gives the count, once per distinct name:
// 顧客 twice and [開始日] once give 2. Syntax faults quote the text around the fault. Writes, SELECT
// INTO and a second statement are refused. Nesting or chains deeper than the engine allows give
// 3071. A statement over 64000 characters gives 3360. The TOP count 9223372036854775808 is 2^63,
// one past the largest signed 64-bit value, and overflows with 6. Division by zero is reported
// while rows are made.
INSTANTIATE_TEST_SUITE_P(
    Statements, Errors,
    ::testing::Values(
        Refused{"unknown_field_is_a_parameter", "SELECT 番号 FROM 受注 WHERE 顧客 = 1", 3061, "1 を指定"},
        Refused{"parameters_are_counted", "SELECT 番号 FROM 受注 WHERE 顧客 = 1 AND [開始日] < Date() AND 顧客 = 2", 3061, "2 を指定"},
        Refused{"form_reference", "SELECT 番号 FROM 受注 WHERE 番号 = [Forms]![受注]![番号]", 3061, "[Forms]![受注]![番号]"},
        Refused{"declared_parameter", "PARAMETERS [開始] DateTime; SELECT 番号 FROM 受注 WHERE 受注日 > [開始]", 3061, "開始"},
        Refused{"unknown_qualified_field", "SELECT 受注.顧客 FROM 受注", 3061, "受注.顧客"},
        Refused{"unknown_table", "SELECT * FROM 発注", 3078, "発注"},
        Refused{"not_grouped", "SELECT 得意先, 番号 FROM 受注 GROUP BY 得意先", 3122, "番号"},
        Refused{"not_grouped_with_aggregate", "SELECT 得意先, COUNT(*) FROM 受注", 3122, "得意先"},
        Refused{"aggregate_in_where", "SELECT 番号 FROM 受注 WHERE SUM(数量) > 1", 3096, "SUM(数量)"},
        Refused{"missing_operand", "SELECT 番号 FROM 受注 WHERE 番号 = = 1", 3075, "番号 = ="},
        Refused{"missing_operator", "SELECT 番号 FROM 受注 WHERE 番号 1", 3075, "番号 1"},
        Refused{"empty_from", "SELECT 番号 FROM", 3131, "FROM"},
        Refused{"from_with_blank_name", "SELECT * FROM Order Lines", 3131, "Order"},
        Refused{"empty_select_list", "SELECT FROM 受注", 3141, "FROM"},
        Refused{"broken_join", "SELECT * FROM 受注 INNER JOIN 得意先", 3135, "JOIN"},
        Refused{"order_by_without_key", "SELECT 番号 FROM 受注 ORDER BY", 3138, "ORDER BY"},
        Refused{"unknown_function", "SELECT Foo(番号) FROM 受注", 3085, "Foo"},
        Refused{"wrong_argument_count", "SELECT Left(得意先) FROM 受注", 3075, "Left"},
        Refused{"text_against_number", "SELECT 番号 FROM 受注 WHERE 番号 = 'a'", 3464, "番号 = 'a'"},
        Refused{"bad_date_literal", "SELECT 番号 FROM 受注 WHERE 受注日 = #2024/13/45#", 3075, "#2024/13/45#"},
        Refused{"ambiguous_field", "SELECT 名前 FROM 得意先 AS a, 得意先 AS b", 3079, "名前"},
        Refused{"union_widths", "SELECT 番号 FROM 受注 UNION SELECT 番号, 数量 FROM 受注", 3307, "1 列と 2 列"},
        Refused{"subquery_with_two_columns", "SELECT 番号 FROM 受注 WHERE 番号 IN (SELECT 番号, 数量 FROM 受注)", 3306, "番号"},
        Refused{"delete", "DELETE FROM 受注", 3219, "DELETE"},
        Refused{"update", "UPDATE 受注 SET 数量 = 0", 3219, "UPDATE"},
        Refused{"drop", "DROP TABLE 受注", 3219, "DROP"},
        Refused{"select_into", "SELECT * INTO 写し FROM 受注", 3219, "INTO"},
        Refused{"second_statement", "SELECT * FROM 受注 WHERE 得意先 = 'x'; DROP TABLE 受注", 3142, "DROP TABLE"},
        Refused{"key_closing_the_quote", "SELECT * FROM 受注 WHERE 得意先 = 'x'; DROP TABLE t'", 3075, "文字列"},
        Refused{"unclosed_quote", "SELECT * FROM 受注 WHERE 得意先 = 'x", 3075, "'x"},
        Refused{"unclosed_double_quote", "SELECT * FROM 受注 WHERE 得意先 = \"x", 3075, "\"x"},
        Refused{"unclosed_bracket", "SELECT [番号 FROM 受注", 3075, "[番号"},
        Refused{"nested_bracket", "SELECT [a[b]] FROM 受注", 3075, "[a[b]"},
        Refused{"unclosed_date", "SELECT * FROM 受注 WHERE 受注日 = #2024/01/01", 3075, "#2024"},
        Refused{"unbalanced_parenthesis", "SELECT * FROM 受注 WHERE (番号 = 1", 3075, "(番号 = 1"},
        Refused{"extra_parenthesis", "SELECT * FROM 受注 WHERE 番号 = 1)", 3142, ")"},
        Refused{"deep_nesting", QString(5000, u'(') + QStringLiteral("1") + QString(5000, u')'), 3071, "深すぎる"},
        Refused{"deep_nesting_in_where",
                QStringLiteral("SELECT 番号 FROM 受注 WHERE ") + QString(60000, u'(') + QStringLiteral("1"), 3071, "深すぎる"},
        Refused{"long_operator_chain", QStringLiteral("SELECT 1") + QStringLiteral("+1").repeated(30000) + QStringLiteral(" FROM 受注"),
                3071, "深すぎる"},
        Refused{"long_and_chain",
                QStringLiteral("SELECT 番号 FROM 受注 WHERE 1=1") + QStringLiteral(" AND 1=1").repeated(7000), 3071, "深すぎる"},
        Refused{"statement_past_64000_characters",
                QStringLiteral("SELECT '%1' FROM 受注").arg(QString(64000, u'あ')), 3360, "64000 文字まで"},
        Refused{"deep_subqueries", QStringLiteral("SELECT * FROM ").append(QStringLiteral("(SELECT * FROM ").repeated(500)), 3071, "深すぎる"},
        Refused{"huge_number", QStringLiteral("SELECT ") + QString(5000, u'9') + QStringLiteral(" FROM 受注"), 6, "999"},
        Refused{"top_count_past_64_bits", "SELECT TOP 99999999999999999999 * FROM 受注", 6, "オーバーフロー"},
        Refused{"top_count_of_2_to_the_63", "SELECT TOP 9223372036854775808 * FROM 受注", 6, "オーバーフロー"},
        Refused{"empty_statement", "", 3129, "SELECT"},
        Refused{"only_blanks", "   ;", 3129, "SELECT"},
        Refused{"single_past_its_largest", "SELECT CSng(3.5E+38) FROM 受注", 6, "オーバーフロー"},
        Refused{"division_by_zero_at_run", "SELECT 番号 / 0 FROM 受注", 11, "0 で除算"}));

TEST(ErrorsRun, ErrorWhileReadingRowsIsReported) {
    const mdb::Database& db = EngineFixture::instance().database();
    // CInt holds a 16-bit integer, and 番号 * 100000 is already 100000 for row 1, so it overflows;
    // the error comes back from open because rows are read there.
    auto rs = open(db, QStringLiteral("SELECT CInt(番号 * 100000) FROM 受注"));
    ASSERT_FALSE(rs.ok());
    EXPECT_EQ(rs.error().number, 6);
}

TEST(ErrorsRun, ALiteralUpToTheLongestStatementRuns) {
    const mdb::Database& db = EngineFixture::instance().database();
    const QString prefix = QStringLiteral("SELECT Len('");
    const QString suffix = QStringLiteral("') FROM 受注 WHERE 番号 = 1");
    // The prefix is 12 characters and the suffix 23, so 63965 あ make the statement exactly 64000
    // long and Len returns 63965.
    const QString big(64000 - prefix.size() - suffix.size(), u'あ');
    EXPECT_EQ(run(db, prefix + big + suffix), QString::number(big.size()));
    // 10^18 fits in 64 bits, so this TOP count runs.
    EXPECT_EQ(run(db, QStringLiteral("SELECT TOP 1000000000000000000 番号 FROM 受注 WHERE 番号 = 1")), QStringLiteral("1"));
}

TEST(ErrorsRun, AStopAskedForEndsTheReadingWith3059) {
    const mdb::Database& db = EngineFixture::instance().database();
    CancelFlag cancel;
    // The flag is set before open, so reading stops at once; the three statements produce their
    // rows by different routes.
    cancel = 1;
    SnapshotOptions options;
    options.cancel = &cancel;
    // A plain statement, one the engine groups itself, and one SQLite sorts.
    for (const char* sql : {"SELECT * FROM 受注", "SELECT 得意先, COUNT(*) FROM 受注 GROUP BY 得意先",
                            "SELECT * FROM 受注 ORDER BY 得意先 DESC"}) {
        const auto rs = Recordset::open(db, QString::fromUtf8(sql), options);
        ASSERT_FALSE(rs.ok()) << sql;
        EXPECT_EQ(rs.error().number, 3059) << sql;
    }
}

TEST(ErrorsRun, NoStatementChangesTheFile) {
    const EngineFixture& fixture = EngineFixture::instance();
    const QByteArray before = checksum(fixture.path());
    ASSERT_FALSE(before.isEmpty());
    // Each statement is refused or only reads; the results are thrown away because only the file
    // matters here.
    for (const char* sql : {"DELETE FROM 受注", "UPDATE 受注 SET 数量 = 0", "DROP TABLE 受注", "SELECT * INTO x FROM 受注",
                            "SELECT * FROM 受注 WHERE 得意先 = 'x'; DELETE FROM 受注", "SELECT * FROM 受注; ATTACH 'x' AS y",
                            "SELECT * FROM 受注 WHERE 得意先 = 'x''); DROP TABLE 受注; --'", "SELECT * FROM sqlite_master",
                            "SELECT * FROM [t0]", "SELECT * FROM temp.t0", "SELECT load_extension('x') FROM 受注",
                            "SELECT * FROM 受注 ORDER BY 番号"})
        (void)run(fixture.database(), QString::fromUtf8(sql));
    EXPECT_EQ(checksum(fixture.path()), before);
    // The count of 6 shows through the engine that the table is still whole.
    EXPECT_EQ(run(fixture.database(), QStringLiteral("SELECT COUNT(*) FROM 受注")).toStdString(), "6");
}

TEST(ErrorsRun, SqliteNamesAreNotReachable) {
    const mdb::Database& db = EngineFixture::instance().database();
    // The store's own table names fail with 3078 like any unknown table, and its functions with
    // 3085 like any unknown function.
    for (const char* sql : {"SELECT * FROM sqlite_master", "SELECT * FROM t0", "SELECT * FROM m0"})
        EXPECT_EQ(open(db, QString::fromUtf8(sql)).error().number, 3078) << sql;
    EXPECT_EQ(open(db, QStringLiteral("SELECT load_extension('x') FROM 受注")).error().number, 3085);
    EXPECT_EQ(open(db, QStringLiteral("SELECT jet_num('1') FROM 受注")).error().number, 3085);
}

}  // namespace
}  // namespace tolvik::engine::testing
