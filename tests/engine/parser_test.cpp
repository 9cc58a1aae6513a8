/*
 * Checks the SQL parser and the date-literal reader. One test feeds statements of many shapes to
 * parse and expects each to succeed, and another walks the expression tree to confirm operator
 * precedence. A parameterized suite maps spellings of date literals to the text dayCountText
 * prints, and a last test lists inputs that must yield no value and pins two day counts.
 */
#include "common/day_count.h"
#include "engine/syntax/parser.h"
#include "engine/values/dates.h"

#include <gtest/gtest.h>

namespace tolvik::engine {
namespace {

TEST(Parser, ReadsTheShapesAccessWrites) {
    // Each statement exercises a different form: bracketed and backquoted names, declared
    // parameters with non-ASCII names, nested joins, a bracketed sub-select ending in a dot,
    // parenthesized unions, TABLE in a union, a crosstab, quantified and EXISTS subqueries, the
    // OWNERACCESS clause, and the Not Like, Not Between and Not In forms. The streamed message is
    // only evaluated on failure, where the statement is parsed again just to print its error.
    for (const char* sql : {
             "SELECT DISTINCTROW TOP 10 PERCENT [a].[b] AS [x y], `c` FROM [t t] AS a;",
             "PARAMETERS [開始日] DateTime, n Long; SELECT * FROM t WHERE d > [開始日]",
             "SELECT * FROM (a INNER JOIN b ON a.x = b.x) LEFT JOIN (c RIGHT JOIN d ON c.y = d.y) ON b.z = c.z",
             "SELECT * FROM [SELECT x FROM t]. AS q",
             "(SELECT a FROM t) UNION ALL (SELECT b FROM u) ORDER BY a",
             "SELECT a FROM t UNION TABLE u",
             "TRANSFORM Sum(x) AS s SELECT r FROM t GROUP BY r PIVOT Format(d, 'yyyy') IN ('2023', '2024')",
             "SELECT * FROM t WHERE x > ALL (SELECT y FROM u) AND NOT EXISTS (SELECT * FROM v)",
             "SELECT a FROM t WITH OWNERACCESS OPTION",
             "SELECT Count(*), Left$(a, 2), [Forms]![f]![c] FROM t WHERE a Not Like 'x' AND b Not Between 1 And 2 AND c Not In (1)",
         })
        EXPECT_TRUE(parse(QString::fromUtf8(sql)).ok()) << sql << ": " << parse(QString::fromUtf8(sql)).error().message.toStdString();
}

TEST(Parser, OperatorsBindAsInTheEngine) {
    // The expected nesting from loosest to tightest is OR, AND, =, &, +. Unary minus sits above ^,
    // so the leftmost term reads as -(2 ^ 2), which is -4, not (-2) ^ 2, which is 4.
    const auto st = parse(QStringLiteral("SELECT -2 ^ 2 + 3 * 4 & 'x' = 'y' AND NOT a OR b FROM t"));
    ASSERT_TRUE(st.ok());
    // parts[0].items[0] is the first select item of the first query part, and each later check
    // descends through args[0], the left operand.
    const Expr& top = *st->query->parts[0].items[0].expr;
    EXPECT_EQ(top.op.toStdString(), "OR");
    EXPECT_EQ(top.args[0]->op.toStdString(), "AND");
    const Expr& eq = *top.args[0]->args[0];
    EXPECT_EQ(eq.op.toStdString(), "=");
    EXPECT_EQ(eq.args[0]->op.toStdString(), "&");
    const Expr& plus = *eq.args[0]->args[0];
    EXPECT_EQ(plus.op.toStdString(), "+");
    EXPECT_EQ(plus.args[0]->op.toStdString(), "-");  // unary minus over 2 ^ 2
    EXPECT_EQ(plus.args[0]->args[0]->op.toStdString(), "^");
}

// A literal as passed to parseDateLiteral, and the text dayCountText must produce from the value
// it reads.
struct DateCase {
    const char* literal;
    const char* text;
};

class DateLiterals : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateLiterals, ReadAsTheEngineReadsThem) {
    const auto days = parseDateLiteral(QString::fromUtf8(GetParam().literal));
    ASSERT_TRUE(days.has_value()) << GetParam().literal;
    EXPECT_EQ(dayCountText(*days).toStdString(), GetParam().text);
}

// A number-first form reads month first unless that number exceeds 12, so 13/5/2024 is 13 May. A
// year of 99 becomes 1999, a bare time has no date part, and hours print without a leading zero.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateLiterals,
    ::testing::Values(DateCase{"2024/03/05", "2024/03/05"}, DateCase{"3/5/2024", "2024/03/05"}, DateCase{"13/5/2024", "2024/05/13"},
                      DateCase{"2024-03-05", "2024/03/05"}, DateCase{"2024/3/5 10:30", "2024/03/05 10:30:00"},
                      DateCase{"3/5/2024 10:30:15 PM", "2024/03/05 22:30:15"}, DateCase{"12:00 AM", "0:00:00"},
                      DateCase{"5-Mar-2024", "2024/03/05"}, DateCase{"March 5, 2024", "2024/03/05"}, DateCase{"1/1/99", "1999/01/01"},
                      DateCase{"1899/12/29 06:00", "1899/12/29 6:00:00"}));

TEST(DateLiterals, RefusesWhatIsNoDate) {
    // Empty input, month 13, 30 February, plain words, hour 25 and hour 99 must all be refused.
    for (const char* bad : {"", "2024/13/45", "2/30/2024", "abc", "25:00", "2024/01/01 99:00"})
        EXPECT_FALSE(parseDateLiteral(QString::fromUtf8(bad)).has_value()) << bad;
    // Day 0 is 1899/12/30.
    EXPECT_DOUBLE_EQ(*parseDateLiteral(QStringLiteral("1899/12/30")), 0.0);
    // For a date before day 0 the time fraction moves away from zero: day -1 at 06:00 gives -1 -
    // 0.25 = -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(*parseDateLiteral(QStringLiteral("1899/12/29 06:00")), -1.25);
}

}  // namespace
}  // namespace tolvik::engine
