// Statements over the mkmdb fixture with results worked out by hand: every construct the
// statement builder, the value picker and stored queries use, and the points where the
// engine's semantics differ from SQLite's.
#include "engine_fixture.h"

#include "mkmdb.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

// One statement and its expected output: rows joined by \n, columns by |, a null shown as Null,
// and an empty string when no row comes back.
struct Case {
    const char* name;
    const char* sql;
    const char* expected;
};

// gtest uses this to name each parameter by its case name in messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Semantics : public ::testing::TestWithParam<Case> {};

TEST_P(Semantics, GivesTheEngineResult) {
    const mdb::Database& db = EngineFixture::instance().database();
    // run gives the whole result as text in the Case form; the statement is printed alongside a
    // mismatch.
    EXPECT_EQ(run(db, QString::fromUtf8(GetParam().sql)).toStdString(), GetParam().expected) << GetParam().sql;
}

// Constructs the statement builder produces. In worked_example the customer 鈴木商店 has a count of 1
// but a Null sum, so its one amount in range is null and SUM over only nulls stays Null.
// range_given_backwards expects the same rows as BETWEEN 3 AND 7, so the bounds may come in either
// order. two_sort_keys sorts 区分 descending first and breaks ties by 番号 ascending, giving 2 before
// 4 within 区分 2.
INSTANTIATE_TEST_SUITE_P(
    Builder, Semantics,
    ::testing::Values(
        Case{"worked_example",
             "SELECT 得意先,COUNT(番号) AS 件数,SUM(金額) AS 合計額  FROM 受注 WHERE 受注日 BETWEEN #2024/02/05# AND #2024/03/05# "
             "AND 得意先 LIKE '*商*' GROUP BY 得意先 ORDER BY 得意先 ASC",
             "山田商事|1|1000.5\n鈴木商店|1|Null"},
        Case{"plain_item_two_blanks_before_from", "SELECT 番号  FROM 受注 WHERE 番号 = 1", "1"},
        Case{"is_null", "SELECT 番号  FROM 受注 WHERE 得意先 IS null", "5"},
        Case{"is_not_null_desc", "SELECT 番号  FROM 受注 WHERE 受注日 IS NOT NULL ORDER BY 番号 DESC", "6\n4\n3\n2\n1"},
        Case{"not_equal", "SELECT 番号  FROM 受注 WHERE 区分 <> 1", "2\n4\n5"},
        Case{"greater_or_equal_text", "SELECT 番号  FROM 受注 WHERE 得意先 >= 'Y' ORDER BY 番号", "1\n2\n3\n4"},
        Case{"double_quoted_text", "SELECT 番号  FROM 受注 WHERE 得意先 = \"Abc\"", "6"},
        Case{"range_of_numbers", "SELECT 番号  FROM 受注 WHERE 数量 BETWEEN 3 AND 7 ORDER BY 番号", "2\n4\n5"},
        Case{"range_given_backwards", "SELECT 番号  FROM 受注 WHERE 数量 BETWEEN 7 AND 3 ORDER BY 番号", "2\n4\n5"},
        Case{"or_connector", "SELECT 番号  FROM 受注 WHERE 番号 = 1 OR 番号 = 6", "1\n6"},
        Case{"all_items_aggregated", "SELECT COUNT(番号) AS n,MAX(受注日) AS m,MIN(金額) AS lo,AVG(数量) AS a  FROM 受注",
             "6|2024/03/05 10:30:00|0.1|5.2"},
        Case{"two_sort_keys", "SELECT 区分,番号  FROM 受注 ORDER BY 区分 DESC, 番号 ASC", "3|5\n2|2\n2|4\n1|1\n1|3\n1|6"}));

// Forms the value picker writes. #3/5/2024# is taken month first, so it is 5 March, the day
// #2024/03/05# selects; >= on it gives rows 2 and 4, row 2 being the one at 10:30 that day.
// Date()-30 and DateAdd('m',-1,Date()) both count back from today and expect the same rows. A
// comparison with = NULL matches no row at all.
INSTANTIATE_TEST_SUITE_P(
    Keys, Semantics,
    ::testing::Values(
        Case{"date_slashes", "SELECT 番号 FROM 受注 WHERE 受注日 = #2024/03/05#", "4"},
        Case{"date_us_order", "SELECT 番号 FROM 受注 WHERE 受注日 >= #3/5/2024# ORDER BY 番号", "2\n4"},
        Case{"date_dashes", "SELECT 番号 FROM 受注 WHERE 受注日 = #2024-03-05#", "4"},
        Case{"date_with_time", "SELECT 番号 FROM 受注 WHERE 受注日 = #2024/03/05 10:30:00#", "2"},
        Case{"date_with_pm_time", "SELECT 番号 FROM 受注 WHERE 受注日 = #3/5/2024 10:30 AM#", "2"},
        Case{"date_minus_days", "SELECT 番号 FROM 受注 WHERE 受注日 < Date()-30 ORDER BY 番号", "3\n6"},
        Case{"date_add", "SELECT 番号 FROM 受注 WHERE 受注日 < DateAdd('m',-1,Date()) ORDER BY 番号", "3\n6"},
        Case{"concatenated_key", "SELECT 番号 FROM 受注 WHERE 得意先 = 'yama' & 'da' ORDER BY 番号", "2\n3"},
        Case{"iif_key", "SELECT 番号 FROM 受注 WHERE 区分 = IIf(1 > 2, 1, 3)", "5"},
        Case{"negative_number", "SELECT 番号 FROM 受注 WHERE 率 > -1.5 AND 率 < .2", "5"},
        Case{"null_key_compares_to_nothing", "SELECT 番号 FROM 受注 WHERE 得意先 = NULL", ""}));

// Name forms. [ORDER LINES] opens the table written [Order Lines], so table names match without
// regard to case. alias_in_where shows that a select-list alias can be used in WHERE: only a
// doubled quantity above 15 passes, and 20 comes from a quantity of 10.
INSTANTIATE_TEST_SUITE_P(
    Names, Semantics,
    ::testing::Values(
        Case{"bracketed_with_blank", "SELECT COUNT(*) FROM [Order Lines]", "5"},
        Case{"table_dot_field", "SELECT 受注.番号 FROM 受注 WHERE 受注.番号 = 2", "2"},
        Case{"brackets_both", "SELECT [受注].[番号] FROM [受注] WHERE [受注].[番号] = 2", "2"},
        Case{"backquotes", "SELECT `受注`.`番号` FROM `受注` WHERE `番号` = 2", "2"},
        Case{"case_of_names", "SELECT 番号 FROM [ORDER LINES] AS l, 受注 WHERE l.受注番号 = 番号 AND 品名 = 'ぶどう'", "4"},
        Case{"alias_in_where", "SELECT 数量 * 2 AS 倍 FROM 受注 WHERE 倍 > 15", "20"}));

INSTANTIATE_TEST_SUITE_P(
    Sql, Semantics,
    ::testing::Values(
        Case{"distinct_ignores_case", "SELECT COUNT(*) FROM (SELECT DISTINCT 得意先 FROM 受注) AS d", "5"},
        Case{"distinctrow", "SELECT DISTINCTROW 番号 FROM 受注 WHERE 番号 < 3", "1\n2"},
        Case{"top_with_ties", "SELECT TOP 1 番号 FROM 受注 ORDER BY 済", "1\n3\n5"},
        Case{"top_plain", "SELECT TOP 2 番号 FROM 受注 ORDER BY 受注日 DESC", "2\n4"},
        Case{"top_percent", "SELECT TOP 50 PERCENT 番号 FROM 受注 ORDER BY 番号", "1\n2\n3"},
        Case{"top_percent_rounds_up", "SELECT TOP 40 PERCENT 番号 FROM 受注 ORDER BY 番号", "1\n2\n3"},
        Case{"top_without_order", "SELECT TOP 2 番号 FROM 受注", "1\n2"},
        Case{"top_with_from_in_a_column", "SELECT TOP 2 \" FROM x\" AS t, 番号 FROM 受注 ORDER BY 番号 DESC", " FROM x|6\n FROM x|5"},
        Case{"nested_joins",
             "SELECT o.番号, l.品名, c.地域 FROM (受注 AS o INNER JOIN [Order Lines] AS l ON o.番号 = l.受注番号) "
             "LEFT JOIN 得意先 AS c ON o.得意先 = c.名前 ORDER BY o.番号, l.品名",
             "1|みかん|関東\n1|りんご|関東\n2|りんご|近畿\n4|ぶどう|関東"},
        Case{"right_join", "SELECT l.受注番号, o.番号 FROM 受注 AS o RIGHT JOIN [Order Lines] AS l ON o.番号 = l.受注番号 WHERE o.番号 IS NULL",
             "9|Null"},
        Case{"comma_join", "SELECT 番号, 品名 FROM 受注, [Order Lines] WHERE 番号 = 受注番号 AND 単価 > 100", "4|ぶどう"},
        Case{"subquery_in_where", "SELECT 番号 FROM 受注 WHERE 番号 IN (SELECT 受注番号 FROM [Order Lines]) ORDER BY 番号", "1\n2\n4"},
        Case{"not_in_subquery", "SELECT 番号 FROM 受注 WHERE 番号 NOT IN (SELECT 受注番号 FROM [Order Lines]) ORDER BY 番号", "3\n5\n6"},
        Case{"correlated_exists",
             "SELECT 番号 FROM 受注 AS o WHERE EXISTS (SELECT * FROM [Order Lines] AS l WHERE l.受注番号 = o.番号 AND l.単価 < 100)", "1"},
        Case{"scalar_subquery", "SELECT 番号 FROM 受注 WHERE 数量 = (SELECT MAX(数量) FROM 受注)", "1"},
        Case{"subquery_in_from", "SELECT q.n FROM (SELECT 番号 AS n FROM 受注) AS q WHERE q.n > 4", "5\n6"},
        Case{"union_ignores_case",
             "SELECT COUNT(*) FROM (SELECT 得意先 FROM 受注 WHERE 番号 = 2 UNION SELECT 得意先 FROM 受注 WHERE 番号 = 3) AS u", "1"},
        Case{"union_all", "SELECT 番号 FROM 受注 WHERE 番号 = 2 UNION ALL SELECT 番号 FROM 受注 WHERE 番号 = 2", "2\n2"},
        Case{"union_order_by", "SELECT 番号 AS n FROM 受注 WHERE 番号 < 3 UNION SELECT 受注番号 FROM [Order Lines] ORDER BY n DESC",
             "9\n4\n2\n1"},
        Case{"crosstab", "TRANSFORM Sum(数量) SELECT 区分 FROM 受注 GROUP BY 区分 PIVOT 済", "1|10|1\n2|Null|8\n3|7|Null"},
        Case{"crosstab_listed_headings", "TRANSFORM Sum(数量) AS n SELECT 済 FROM 受注 GROUP BY 済 PIVOT 区分 IN (3, 2)",
             "True|7|Null\nFalse|Null|8"},
        Case{"having", "SELECT 済, COUNT(*) AS n FROM 受注 GROUP BY 済 HAVING COUNT(*) > 2 AND 済 = True", "True|3"},
        Case{"group_by_ignores_case", "SELECT UCase(得意先), COUNT(*) FROM 受注 WHERE 得意先 LIKE 'y*' GROUP BY 得意先", "YAMADA|2"},
        Case{"order_by_ignores_case_nulls_first", "SELECT 番号 FROM 受注 ORDER BY 得意先, 番号", "5\n6\n2\n3\n1\n4"},
        Case{"order_by_nulls_first_numbers", "SELECT 番号 FROM 受注 ORDER BY 金額", "4\n3\n5\n6\n2\n1"},
        Case{"order_by_desc_nulls_last", "SELECT 番号 FROM 受注 ORDER BY 金額 DESC", "1\n2\n6\n5\n3\n4"},
        Case{"in_list", "SELECT 番号 FROM 受注 WHERE 番号 In (1, 3, 9)", "1\n3"},
        Case{"in_list_text_ignores_case", "SELECT 番号 FROM 受注 WHERE 得意先 In ('YAMADA', 'abc') ORDER BY 番号", "2\n3\n6"},
        Case{"not", "SELECT 番号 FROM 受注 WHERE Not 済 ORDER BY 番号", "2\n4\n6"},
        Case{"operators", "SELECT 7 Mod 3, -7 Mod 3, 7 \\ 2, 2 ^ 3, 5.5 \\ 2, -2 ^ 2, 10 / 4", "1|-1|3|8|3|-4|2.5"},
        Case{"first_last_and_spread", "SELECT First(番号), Last(番号), VarP(数量), Var(数量) FROM 受注", "1|6|9.76|12.2"},
        Case{"stdev", "SELECT Round(StDev(数量), 6), Round(StDevP(数量), 6) FROM 受注", "3.49285|3.1241"}));

// Where Jet differs from SQLite. Text compares without case even for a function result, so LCase
// giving 'abc' equals 'ABC'. & treats null as empty text while + gives Null, so row 5 with a null
// customer yields "-7"; Null & Null is still Null. LIKE uses * ? # and [ ] with ! to negate, must
// match the whole value, and treats % as a plain character. True is -1. A date is a day count:
// 2024/03/05 is 45356 and less 2024/03/01 is 4. Currency sums exactly and keeps four decimals, so
// 1.23456 becomes 1.2346.
INSTANTIATE_TEST_SUITE_P(
    Jet, Semantics,
    ::testing::Values(
        Case{"text_compares_without_case", "SELECT 番号 FROM 受注 WHERE 得意先 = 'YAMADA' ORDER BY 番号", "2\n3"},
        Case{"function_text_compares_without_case", "SELECT 番号 FROM 受注 WHERE LCase(得意先) = 'ABC'", "6"},
        Case{"null_through_plus_not_ampersand", "SELECT 得意先 & '-' & 数量, 得意先 + '-', 数量 + Null FROM 受注 WHERE 番号 = 5",
             "-7|Null|Null"},
        Case{"null_and_null_is_null", "SELECT Null & Null FROM 受注 WHERE 番号 = 1", "Null"},
        Case{"like_wildcards", "SELECT 番号 FROM 受注 WHERE 得意先 LIKE 'y?m*' ORDER BY 番号", "2\n3"},
        Case{"like_set", "SELECT 番号 FROM 受注 WHERE 得意先 LIKE '[a-c]*'", "6"},
        Case{"like_negated_set", "SELECT 番号 FROM 受注 WHERE 得意先 LIKE '[!a-z]*' ORDER BY 番号", "1\n4"},
        Case{"like_digit", "SELECT 番号 FROM 受注 WHERE 数量 LIKE '#' ORDER BY 番号", "2\n4\n5\n6"},
        Case{"like_whole_value", "SELECT 番号 FROM 受注 WHERE 得意先 LIKE 'yama'", ""},
        Case{"like_percent_is_literal", "SELECT 番号 FROM 受注 WHERE 得意先 LIKE 'yama%'", ""},
        Case{"not_like", "SELECT 番号 FROM 受注 WHERE 得意先 NOT LIKE '*a*' ORDER BY 番号", "1\n4"},
        Case{"true_is_minus_one", "SELECT 番号, True, 1 = 1, CInt(済) FROM 受注 WHERE 済 = -1 ORDER BY 番号", "1|True|True|-1\n3|True|True|-1\n5|True|True|-1"},
        Case{"dates_are_day_counts", "SELECT CDbl(受注日), 受注日 + 1, 受注日 - #2024/03/01# FROM 受注 WHERE 番号 = 4", "45356|2024/03/06|4"},
        Case{"currency_exact", "SELECT SUM(金額), CCur(0.1) + CCur(0.2) = 0.3, CCur(1.23456) FROM 受注", "1251.35|True|1.2346"},
        Case{"yes_no_literals", "SELECT COUNT(*) FROM 受注 WHERE 済 = Yes OR 済 = On", "3"}));

// A column with no name is called Expr plus 1000 plus its zero-based position: 番号 * 2 sits at
// index 4, so Expr1004. COUNT gives Long, SUM of currency stays Currency, First keeps its column's
// type and AVG gives Double.
TEST(SemanticsTypes, ResultColumnsKeepTheirTypes) {
    const mdb::Database& db = EngineFixture::instance().database();
    auto rs = open(db, QStringLiteral("SELECT MAX(受注日) AS m, COUNT(*) AS n, SUM(金額) AS s, 得意先, 番号 * 2, 済, "
                                      "First(区分), AVG(率), 数量, 備考 FROM 受注 GROUP BY 得意先, 番号, 済, 数量, 備考"));
    ASSERT_TRUE(rs.ok()) << rs.error().message.toStdString();
    const auto& f = (*rs)->fields();
    const std::vector<std::pair<const char*, mdb::TypeCode>> expected = {
        {"m", mdb::dbDate}, {"n", mdb::dbLong}, {"s", mdb::dbCurrency}, {"得意先", mdb::dbText}, {"Expr1004", mdb::dbLong},
        {"済", mdb::dbBoolean}, {"Expr1006", mdb::dbByte}, {"Expr1007", mdb::dbDouble}, {"数量", mdb::dbInteger}, {"備考", mdb::dbMemo}};
    // Stopping here on a size mismatch keeps the loop below from indexing past the end of f.
    ASSERT_EQ(f.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f[qsizetype(i)].name.toStdString(), expected[i].first);
        EXPECT_EQ(f[qsizetype(i)].type, expected[i].second) << expected[i].first;
    }
}

TEST(SemanticsTypes, StarOverAJoinNamesColumnsByTable) {
    const mdb::Database& db = EngineFixture::instance().database();
    // Both sides are the same table, so * names each column by its alias to keep the two copies
    // apart.
    const auto fields = describe(db, QStringLiteral("SELECT * FROM 得意先 AS a INNER JOIN 得意先 AS b ON a.名前 = b.名前"));
    ASSERT_TRUE(fields.ok());
    QStringList names;
    for (const mdb::FieldDef& f : *fields) names.append(f.name);
    EXPECT_EQ(names.join(u',').toStdString(), "a.名前,a.地域,b.名前,b.地域");
}

TEST(Snapshot, MoveLastCountsAndMoveFirstGoesBack) {
    const mdb::Database& db = EngineFixture::instance().database();
    auto opened = open(db, QStringLiteral("SELECT 番号 FROM 受注 ORDER BY 番号"));
    ASSERT_TRUE(opened.ok());
    Recordset& rs = **opened;
    EXPECT_FALSE(rs.eof());
    // recordCount counts the rows reached so far: 1 right after opening, all 6 only once moveLast
    // has read to the end.
    EXPECT_EQ(rs.recordCount(), 1);
    ASSERT_TRUE(rs.moveLast().ok());
    EXPECT_EQ(rs.recordCount(), 6);
    EXPECT_EQ(render(rs.value(0)).toStdString(), "6");
    ASSERT_TRUE(rs.moveFirst().ok());
    QStringList seen;
    while (!rs.eof()) {
        seen.append(render(rs.value(rs.fieldIndex(u"番号"))));
        ASSERT_TRUE(rs.moveNext().ok());
    }
    EXPECT_EQ(seen.join(u',').toStdString(), "1,2,3,4,5,6");
    // moveNext from the end fails with 3021, and moveFirst still returns to row 1 afterwards.
    EXPECT_EQ(rs.moveNext().error().number, 3021);
    ASSERT_TRUE(rs.moveFirst().ok());
    EXPECT_EQ(render(rs.value(0)).toStdString(), "1");
    rs.close();
    // Once closed, the recordset reports that it is at its end.
    EXPECT_TRUE(rs.eof());
}

// An empty result is at its end at once, moveLast fails with 3021, the count is 0, and value(0)
// gives null rather than an error.
TEST(Snapshot, EmptyResultIsAtItsEndAndCountsZero) {
    const mdb::Database& db = EngineFixture::instance().database();
    auto opened = open(db, QStringLiteral("SELECT 番号 FROM 受注 WHERE 番号 > 100"));
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE((*opened)->eof());
    EXPECT_EQ((*opened)->moveLast().error().number, 3021);
    EXPECT_EQ((*opened)->recordCount(), 0);
    EXPECT_TRUE(isNull((*opened)->value(0)));
}

TEST(Snapshot, AReadErrorIsTheAnswerToEveryLaterMove) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.mdb"));
    mkmdb::Database description;
    auto& table = description.addTable("T", {{"n", mkmdb::dbLong}, {"memo", mkmdb::dbMemo}});
    // Row 3's memo is 20000 characters, long enough to fill pages of its own, so rows 1 and 2 stay
    // readable.
    for (int n = 1; n <= 5; ++n) table.addRow({n, n == 3 ? std::string(20000, 'Q') : std::string("short")});
    ASSERT_TRUE(description.write(path.toStdString()).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The page that holds the long memo's characters stops being a data page.
    const qsizetype at = bytes.indexOf(QByteArray(64, 'Q'));
    ASSERT_GT(at, 0);
    // Rounds down to the start of the 4096-byte page: for at = 9000, 9000 - 808 = 8192; the page's
    // first byte is overwritten.
    file.seek(at - at % 4096);
    file.write("\x07", 1);
    file.close();

    auto database = mdb::Database::open(path);
    ASSERT_TRUE(database.ok());
    auto opened = open(**database, QStringLiteral("SELECT n, memo FROM T"));
    // Opening still succeeds; the damage is met only while reading rows.
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    Recordset& rs = **opened;
    const auto last = rs.moveLast();
    ASSERT_FALSE(last.ok());
    EXPECT_EQ(last.error().number, 3343);
    // The message names the table being read, in quotes.
    EXPECT_TRUE(last.error().message.contains(u"'T'")) << last.error().message.toStdString();
    // Stepping the statement again would start its rows over and never reach an end.
    EXPECT_TRUE(rs.eof());
    // Every later move returns the same error number again.
    for (int move = 0; move < 3; ++move) {
        EXPECT_EQ(rs.moveNext().error().number, 3343);
        EXPECT_EQ(rs.moveFirst().error().number, 3343);
        EXPECT_EQ(rs.moveLast().error().number, 3343);
    }
    // Row 3 is the damaged one, so no row after it can be counted.
    EXPECT_LE(rs.recordCount(), 3);
}

}  // namespace
}  // namespace tolvik::engine::testing
