// Decimal and Large Number stay exact through the engine, every digit the types hold: in
// columns, comparisons with literals and other columns, sort and group keys, DISTINCT and the
// aggregates; the table's own filter gives the rows SQLite's check gives.
#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

// One statement and its expected text, in the form run() renders: fields joined by "|" and rows by
// "\n". The name is used only to label the test.
struct Case {
    const char* name;
    const char* sql;
    const char* expected;
};

// Found by argument-dependent lookup because it sits in Case's namespace. Without it, gtest would
// print each parameter as raw bytes in test names and failure messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExactNumbers : public ::testing::TestWithParam<Case> {};

// Every case reads the same ExactFixture database, which is written once per test run. The cases
// therefore only read and never change it.
TEST_P(ExactNumbers, KeepEveryDigit) {
    const mdb::Database& db = ExactFixture::instance().database();
    EXPECT_EQ(run(db, QString::fromUtf8(GetParam().sql)).toStdString(), GetParam().expected) << GetParam().sql;
}

// Worked examples. "sorted": Null sorts first, so row 4 comes before -0.078…, 1e-28, 2e-28 and
// 0.5. "sum" without row 2: 0.5 − 0.0784734499180612994241100748 + 2e-28 =
// 0.4215265500819387005758899254, and 9007199254740993 + 9007199254740992 + 42 =
// 18014398509482027. "avg_and_count": (1.5 + 1.5 − 1 + 100000.25) / 4 = 25000.5625, while Avg(B)
// goes through a double and prints 15 significant digits. "between" gives its bounds high-first
// and still matches rows 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Statements, ExactNumbers,
    ::testing::Values(
        Case{"columns", "SELECT F, W, S, B FROM 精密 ORDER BY 番号",
             "-0.0784734499180612994241100748|9999999999999999999999999999|1.5|9007199254740993\n"
             "0.0000000000000000000000000001|-9999999999999999999999999999|1.5|-9223372036854775808\n"
             "0.0000000000000000000000000002|1|-1|9007199254740992\n"
             "Null|4|Null|42\n"
             "0.5|9999999999999999999999999998|100000.25|Null"},
        Case{"sorted", "SELECT 番号 FROM 精密 ORDER BY F, 番号", "4\n1\n2\n3\n5"},
        Case{"sorted_descending", "SELECT 番号 FROM 精密 ORDER BY W DESC", "1\n5\n4\n3\n2"},
        Case{"large_numbers_sorted", "SELECT 番号 FROM 精密 ORDER BY B", "5\n2\n4\n3\n1"},
        Case{"equal_to_the_smallest_step", "SELECT 番号 FROM 精密 WHERE F = 0.0000000000000000000000000001", "2"},
        Case{"equal_to_a_literal_beyond_a_double", "SELECT 番号 FROM 精密 WHERE W = 9999999999999999999999999998", "5"},
        Case{"above_a_literal_beyond_a_double", "SELECT 番号 FROM 精密 WHERE W > 9999999999999999999999999998", "1"},
        Case{"between", "SELECT 番号 FROM 精密 WHERE F Between 0.0000000000000000000000000002 And 0.0000000000000000000000000001",
             "2\n3"},
        Case{"in_a_list", "SELECT 番号 FROM 精密 WHERE S In (1.5, -1, 7) ORDER BY 番号", "1\n2\n3"},
        Case{"against_currency", "SELECT 番号 FROM 精密 WHERE S = C ORDER BY 番号", "1\n3\n5"},
        Case{"against_a_long", "SELECT 番号 FROM 精密 WHERE W = 番号 OR W < 番号 - 1", "2\n3\n4"},
        Case{"against_a_double", "SELECT 番号 FROM 精密 WHERE S = 0.5 * 3", "1\n2"},
        Case{"large_number_literal_beyond_a_double", "SELECT 番号 FROM 精密 WHERE B = 9007199254740993", "1"},
        Case{"large_number_against_currency", "SELECT 番号 FROM 精密 WHERE B > C ORDER BY 番号", "1\n3"},
        Case{"group_key", "SELECT S, Count(*) FROM 精密 GROUP BY S", "Null|1\n-1|1\n1.5|2\n100000.25|1"},
        Case{"distinct", "SELECT DISTINCT S FROM 精密 ORDER BY S DESC", "100000.25\n1.5\n-1\nNull"},
        Case{"sum", "SELECT Sum(F), Sum(W), Sum(S), Sum(B) FROM 精密 WHERE 番号 <> 2",
             "0.4215265500819387005758899254|20000000000000000000000000002|100000.75|18014398509482027"},
        Case{"sum_of_the_smallest_steps", "SELECT Sum(F) FROM 精密 WHERE 番号 In (2, 3)", "0.0000000000000000000000000003"},
        Case{"large_number_sum_beyond_a_double", "SELECT Sum(B) FROM 精密 WHERE 番号 In (1, 3)", "18014398509481985"},
        Case{"avg_and_count", "SELECT Avg(S), Count(S), Avg(B) FROM 精密", "25000.5625|4|-2.30133940958632E+18"},
        Case{"max_and_min", "SELECT Max(F), Min(F), Max(W), Min(W), Max(B), Min(B) FROM 精密",
             "0.5|-0.0784734499180612994241100748|9999999999999999999999999999|-9999999999999999999999999999|"
             "9007199254740993|-9223372036854775808"},
        Case{"grouped_aggregates", "SELECT 番号 Mod 2, Sum(F), Max(S), Sum(B) FROM 精密 GROUP BY 番号 Mod 2",
             "0|0.0000000000000000000000000001|1.5|-9223372036854775766\n"
             "1|0.4215265500819387005758899254|100000.25|18014398509481985"},
        Case{"as_text", "SELECT CStr(F), W & '', S & 'x' FROM 精密 WHERE 番号 = 1",
             "-0.0784734499180612994241100748|9999999999999999999999999999|1.5x"},
        Case{"union_of_decimal_columns_of_two_scales",
             "SELECT X FROM (SELECT S AS X FROM 精密 UNION SELECT W FROM 精密) ORDER BY X",
             "Null\n-9999999999999999999999999999\n-1\n1\n1.5\n4\n100000.25\n9999999999999999999999999998\n9999999999999999999999999999"},
        Case{"union_with_a_long", "SELECT S FROM 精密 WHERE 番号 = 1 UNION ALL SELECT 番号 FROM 精密 WHERE 番号 = 2",
             "1.5\n2"},
        Case{"iif_keeps_the_type", "SELECT IIf(番号 = 1, F, 0) FROM 精密 WHERE 番号 < 3", "-0.0784734499180612994241100748\n0"},
        Case{"arithmetic_goes_through_a_double", "SELECT S * 2, S + 1 FROM 精密 WHERE 番号 = 5", "200000.5|100001.25"}));

// Each comparison the table could apply itself, and the same inside IIf, where SQLite does it.
TEST(ExactNumberBounds, TheTableSkipsOnlyRowsThatCannotMatch) {
    // Both forms below must give the same rows. The bare WHERE lets the table skip rows by its own
    // comparison, while the IIf wrapper leaves the comparison to SQLite.
    const mdb::Database& db = ExactFixture::instance().database();
    struct BoundCase {
        const char* condition;
        const char* rows;
    } cases[] = {
        {"F > 0", "2\n3\n5"},
        {"F >= 0.0000000000000000000000000002", "3\n5"},
        {"F < 0.0000000000000000000000000002", "1\n2"},
        {"S = 1.5", "1\n2"},
        {"S <> 1.5", "3\n5"},
        {"W <= 1", "2\n3"},
        {"W > Null", ""},
        {"S Between -1 And 1.5", "1\n2\n3"},
        {"B > 9007199254740992", "1"},
        {"B = 42", "4"},
        {"B < 0", "2"},
        {"B >= -9223372036854775808 And B <= 42", "2\n4"},
    };
    // "W > Null" expects no rows, because a comparison with Null is never true on either path.
    for (const BoundCase& c : cases) {
        // Labels any failure inside this iteration with the condition being tried, since both
        // checks share one loop.
        SCOPED_TRACE(c.condition);
        const QString condition = QString::fromUtf8(c.condition);
        EXPECT_EQ(run(db, QStringLiteral("SELECT 番号 FROM 精密 WHERE ") + condition).toStdString(), c.rows);
        // The condition is substituted whole through %1. Conditions joined with And therefore sit
        // inside IIf's first argument rather than being split at the comma.
        EXPECT_EQ(run(db, QStringLiteral("SELECT 番号 FROM 精密 WHERE IIf(%1, True, False)").arg(condition)).toStdString(), c.rows);
    }
}

}  // namespace
}  // namespace tolvik::engine::testing
