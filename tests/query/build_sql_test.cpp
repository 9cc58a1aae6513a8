/*
 * Checks that buildSql turns a QuerySetup of output lines, condition rows and sort rows into one
 * SQL string, and that buildValueListSql builds a grouped query over one field of one source. Each
 * test builds a setup with the fixtures, fixes today through a clock and compares the whole
 * statement, blanks included. A table of named cases covers plain and alias:function<field> items,
 * connectors, NULL keys, date tokens, unset rows, sorts and bracketing of names the engine cannot
 * read bare. Two separate tests cover a full worked example and a clock whose day changes between
 * calls.
 */
#include "query/build_sql.h"

#include "setup_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tolvik::query;
using namespace tolvik::query::fixtures;

// Every date token in these tests resolves against 2024-03-05, so %%TODAY-1M%% becomes 2024/02/05
// and %%TODAY-1D%% becomes 2024/03/04.
const tolvik::FixedClock kMarch5(QDate(2024, 3, 5));

// 得意先 is a plain item, so it appears both in SELECT and in GROUP BY. 件数:カウント<受注番号> becomes
// COUNT(受注番号) AS 件数, and 合計額:合計<金額> becomes SUM(金額) AS 合計額. Row 0's And joins it to row 1, and the
// item list is followed by two blanks before FROM.
TEST(BuildSql, WorkedExample) {
    QuerySetup setup = makeSetup(u"受注", {u"得意先", u"件数:カウント<受注番号>", u"合計額:合計<金額>"});
    // The range keys keep their # marks while the token inside them is expanded, so the first key
    // becomes #2024/02/05#.
    setup.conditions[0] = condition(u"受注日", Pattern::Range, u"#%%TODAY-1M%%#", u"#%%TODAY%%#", Connector::And);
    setup.conditions[1] = condition(u"得意先", Pattern::Like, u"'*商事*'");
    setup.sorts[0] = sort(u"得意先");
    EXPECT_EQ(buildSql(setup, kMarch5),
              QStringLiteral("SELECT 得意先,COUNT(受注番号) AS 件数,SUM(金額) AS 合計額  FROM 受注 WHERE 受注日 "
                             "BETWEEN #2024/02/05# AND #2024/03/05# AND 得意先 LIKE '*商事*' GROUP BY 得意先 "
                             "ORDER BY 得意先 ASC"));
}

// A clock whose day moves on each time it is asked, as a run across midnight would see.
class AdvancingClock final : public tolvik::Clock {
public:
    // Each call returns the next day: 2024-03-05 on the first call and 2024-03-06 on the second. A
    // statement that asked more than once would therefore show two different dates.
    QDate today() const override { return QDate(2024, 3, 5).addDays(calls_++); }

private:
    // This is mutable so that the const today() can still count its calls.
    mutable int calls_ = 0;
};

// Three tokens in two rows all expand to 2024/03/05. buildSql must therefore take one day for the
// whole statement and reuse it.
TEST(BuildSql, OneDayForTheWholeStatement) {
    QuerySetup setup = makeSetup(u"T", {u"a"});
    setup.conditions[0] = condition(u"d", Pattern::Range, u"#%%TODAY%%#", u"#%%TODAY%%#");
    setup.conditions[1] = condition(u"e", Pattern::Equal, u"#%%TODAY%%#");
    EXPECT_EQ(buildSql(setup, AdvancingClock()),
              QStringLiteral("SELECT a  FROM T WHERE d BETWEEN #2024/03/05# AND #2024/03/05# AND e = #2024/03/05#"));
}

// Each table row has a name used as the gtest case name, a factory that makes a fresh setup for
// each run, and the full expected SQL in UTF-16.
struct SqlCase {
    const char* name;
    std::function<QuerySetup()> setup;
    const char16_t* expected;
};

// Failure output shows only the case name instead of the struct's raw bytes.
void PrintTo(const SqlCase& c, std::ostream* os) { *os << c.name; }

class BuildSqlCases : public testing::TestWithParam<SqlCase> {};

TEST_P(BuildSqlCases, Builds) {
    // The factory is called anew on each run, so no case can change the setup another case sees.
    EXPECT_EQ(buildSql(GetParam().setup(), kMarch5), QString::fromUtf16(GetParam().expected));
}

// Starts from source T with the single output a. Each given row is placed at its index in the
// condition array. Rows that are not listed come out unset: OnlyRowOneSetHasNoConnector shows
// WHERE with just one term.
QuerySetup withConditions(std::initializer_list<std::pair<int, ConditionRow>> rows) {
    QuerySetup setup = makeSetup(u"T", {u"a"});
    for (const auto& [index, row] : rows) setup.conditions[index] = row;
    return setup;
}

// Builds a single condition on field f in row 0. key2 stays empty unless a case needs it.
QuerySetup withPattern(Pattern pattern, const char16_t* key1, const char16_t* key2 = u"") {
    return withConditions({{0, condition(u"f", pattern, key1, key2)}});
}

// The last lambda turns case names into test names. GROUP BY appears only when an aggregate and at
// least one plain item are both present. Plain items are trimmed, while the parts of an extended
// item keep their blanks. An unknown function word such as STDEV is written as it stands. A
// trailing comma on a key is dropped, so 1, gives f = 1. An empty item list still yields SELECT
// followed by two blanks and FROM.
INSTANTIATE_TEST_SUITE_P(
    Statements, BuildSqlCases,
    testing::Values(
        SqlCase{"OnePlainItemHasTwoBlanksBeforeFrom", [] { return makeSetup(u"T", {u"a"}); }, u"SELECT a  FROM T"},
        SqlCase{"PlainItemsAreTrimmedExtendedPartsAreNot",
                [] { return makeSetup(u"T", {u"  a ", u" 別 :合計< x >"}); },
                u"SELECT a,SUM( x ) AS  別   FROM T GROUP BY a"},
        SqlCase{"StoredQueryNameAsGiven", [] { return makeSetup(u"受注クエリ", {u"a"}); }, u"SELECT a  FROM 受注クエリ"},
        SqlCase{"EveryFunction",
                [] { return makeSetup(u"T", {u"s:合計<a>", u"c:カウント<a>", u"v:平均<a>", u"x:最大値<a>", u"n:最小値<a>"}); },
                u"SELECT SUM(a) AS s,COUNT(a) AS c,AVG(a) AS v,MAX(a) AS x,MIN(a) AS n  FROM T"},
        SqlCase{"UnknownFunctionWordIsWrittenAsItStands", [] { return makeSetup(u"T", {u"s:STDEV<a>"}); },
                u"SELECT STDEV(a) AS s  FROM T"},
        SqlCase{"TwoPlainItemsGroupedInListOrder", [] { return makeSetup(u"T", {u"b", u"c:カウント<x>", u" a "}); },
                u"SELECT b,COUNT(x) AS c,a  FROM T GROUP BY b,a"},
        SqlCase{"NoPlainItemNoGroupBy", [] { return makeSetup(u"T", {u"c:カウント<x>"}); },
                u"SELECT COUNT(x) AS c  FROM T"},
        SqlCase{"OnlyRowOneSetHasNoConnector",
                [] { return withConditions({{1, condition(u"f", Pattern::Equal, u"1")}}); },
                u"SELECT a  FROM T WHERE f = 1"},
        SqlCase{"RowsZeroAndTwoTakeTheConnectorBesideRowOne",
                [] {
                    // Row 0 carries And, yet the result is OR. The connector between two set rows
                    // comes from row 1, which sits between them, even though row 1 itself is
                    // unset.
                    QuerySetup setup = withConditions({{0, condition(u"f", Pattern::Equal, u"1", u"", Connector::And)},
                                                       {2, condition(u"g", Pattern::Equal, u"2")}});
                    setup.conditions[1].connector = Connector::Or;
                    return setup;
                },
                u"SELECT a  FROM T WHERE f = 1 OR g = 2"},
        SqlCase{"ConnectorOfRowAbove",
                [] {
                    // Each set row after the first is joined by the connector of the row above it.
                    // Or from row 0 and And from row 1 give f = 1 OR g = 2 AND h = 3, and row 2's
                    // Or is never used.
                    return withConditions({{0, condition(u"f", Pattern::Equal, u"1", u"", Connector::Or)},
                                           {1, condition(u"g", Pattern::Equal, u"2", u"", Connector::And)},
                                           {2, condition(u"h", Pattern::Equal, u"3", u"", Connector::Or)}});
                },
                u"SELECT a  FROM T WHERE f = 1 OR g = 2 AND h = 3"},
        SqlCase{"FieldTrimmedKeysNot",
                [] { return withConditions({{0, condition(u" f ", Pattern::Equal, u" 'x' ")}}); },
                u"SELECT a  FROM T WHERE f =  'x' "},
        SqlCase{"NullEqual", [] { return withPattern(Pattern::Equal, u"NULL"); }, u"SELECT a  FROM T WHERE f IS NULL"},
        SqlCase{"NullAnyCase", [] { return withPattern(Pattern::Equal, u"null"); }, u"SELECT a  FROM T WHERE f IS null"},
        SqlCase{"NullNotEqual", [] { return withPattern(Pattern::NotEqual, u"Null"); },
                u"SELECT a  FROM T WHERE f IS NOT Null"},
        SqlCase{"NullWithBlanksIsNotNull", [] { return withPattern(Pattern::Equal, u" NULL"); },
                u"SELECT a  FROM T WHERE f =  NULL"},
        SqlCase{"NullGreater", [] { return withPattern(Pattern::Greater, u"NULL"); }, u"SELECT a  FROM T WHERE f > NULL"},
        SqlCase{"NotEqual", [] { return withPattern(Pattern::NotEqual, u"1"); }, u"SELECT a  FROM T WHERE f <> 1"},
        SqlCase{"GreaterEqual", [] { return withPattern(Pattern::GreaterEqual, u"1"); }, u"SELECT a  FROM T WHERE f >= 1"},
        SqlCase{"Less", [] { return withPattern(Pattern::Less, u"1"); }, u"SELECT a  FROM T WHERE f < 1"},
        SqlCase{"LessEqual", [] { return withPattern(Pattern::LessEqual, u"1"); }, u"SELECT a  FROM T WHERE f <= 1"},
        SqlCase{"RangeNullIsNotSpecial", [] { return withPattern(Pattern::Range, u"NULL", u"2"); },
                u"SELECT a  FROM T WHERE f BETWEEN NULL AND 2"},
        SqlCase{"LikeAddsNoWildcards", [] { return withPattern(Pattern::Like, u"'ab'"); },
                u"SELECT a  FROM T WHERE f LIKE 'ab'"},
        SqlCase{"DateParameterInEqualKey", [] { return withPattern(Pattern::Equal, u"#%%TODAY-1D%%#"); },
                u"SELECT a  FROM T WHERE f = #2024/03/04#"},
        SqlCase{"KeyTwoOnlyExpandedForRange", [] { return withPattern(Pattern::Equal, u"1", u"%%TODAY%%"); },
                u"SELECT a  FROM T WHERE f = 1"},
        SqlCase{"UnsetRowsIgnored",
                [] {
                    // Row 0 and sort row 2 are filled and then marked unset. Neither WHERE nor
                    // ORDER BY appears, so buildSql goes by the set flag, not by whether a row has
                    // content.
                    QuerySetup setup = withPattern(Pattern::Equal, u"1");
                    setup.conditions[0].set = false;
                    setup.sorts[2] = sort(u"z");
                    setup.sorts[2].set = false;
                    return setup;
                },
                u"SELECT a  FROM T"},
        SqlCase{"SortOrders",
                [] {
                    // Filled sort rows 1 and 4 with unset rows around them give ORDER BY b DESC,c
                    // ASC. The sort field is trimmed, and rows are written in index order.
                    QuerySetup setup = makeSetup(u"T", {u"a"});
                    setup.sorts[1] = sort(u" b ", SortOrder::Descending);
                    setup.sorts[4] = sort(u"c");
                    return setup;
                },
                u"SELECT a  FROM T ORDER BY b DESC,c ASC"},
        SqlCase{"LastCommaOfAKeyIsDropped", [] { return withPattern(Pattern::Equal, u"1,"); },
                u"SELECT a  FROM T WHERE f = 1"},
        SqlCase{"NoItemsStillHasSelectAndFrom", [] { return makeSetup(u"T", {}); }, u"SELECT  FROM T"},
        // Names the engine cannot read bare go between brackets, in every clause; blanks
        // around an untrimmed name stay outside them.
        SqlCase{"TableWithABlank", [] { return makeSetup(u"Order Details", {u"a"}); }, u"SELECT a  FROM [Order Details]"},
        SqlCase{"NamesWithBlanksEverywhere",
                [] {
                    // Names with inner blanks are bracketed in every clause. In < 単 価> the leading
                    // blank stays outside the brackets, which gives SUM( [単 価]).
                    QuerySetup setup = makeSetup(u"受注 明細", {u" 商品 名 ", u"合計 額:合計< 単 価>"});
                    setup.conditions[0] = condition(u" 商品 名", Pattern::Like, u"'*a*'");
                    setup.sorts[0] = sort(u"商品 名");
                    return setup;
                },
                u"SELECT [商品 名],SUM( [単 価]) AS [合計 額]  FROM [受注 明細] WHERE [商品 名] LIKE '*a*' GROUP BY [商品 名] "
                u"ORDER BY [商品 名] ASC"},
        SqlCase{"ReservedWordsAndLeadingDigit",
                [] {
                    // Date and Order are bracketed as reserved words, and 1st for its leading
                    // digit. The key #2024/01/01# passes through unchanged.
                    QuerySetup setup = makeSetup(u"Order", {u"Date", u"1st", u"n:カウント<Date>"});
                    setup.conditions[0] = condition(u"Date", Pattern::Greater, u"#2024/01/01#");
                    return setup;
                },
                u"SELECT [Date],[1st],COUNT([Date]) AS n  FROM [Order] WHERE [Date] > #2024/01/01# GROUP BY [Date],[1st]"},
        SqlCase{"BracketedNameLeftAlone", [] { return makeSetup(u"[Order Details]", {u"[a b]"}); },
                u"SELECT [a b]  FROM [Order Details]"}),
    [](const testing::TestParamInfo<SqlCase>& info) { return info.param.name; });

// The value-list query brackets names the same way buildSql does. Unit Price and Order Details are
// bracketed for their blanks and Date as a reserved word, while 受注クエリ stays bare.
TEST(BuildValueListSql, GroupsTheFieldsValues) {
    EXPECT_EQ(buildValueListSql(QStringLiteral("得意先"), QStringLiteral("受注")),
              QStringLiteral("SELECT 得意先 FROM 受注 GROUP BY 得意先"));
    EXPECT_EQ(buildValueListSql(QStringLiteral("Unit Price"), QStringLiteral("Order Details")),
              QStringLiteral("SELECT [Unit Price] FROM [Order Details] GROUP BY [Unit Price]"));
    EXPECT_EQ(buildValueListSql(QStringLiteral("Date"), QStringLiteral("受注クエリ")),
              QStringLiteral("SELECT [Date] FROM 受注クエリ GROUP BY [Date]"));
}

}  // namespace
