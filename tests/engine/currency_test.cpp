// Currency stays exact through the engine for every amount the type holds: in columns,
// comparisons, keys, aggregates and arithmetic; what does not fit is overflow (6), never a
// value of the other sign.
#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

// One named statement and its expected output as run renders it: rows joined by newlines, fields
// by "|".
struct Case {
    const char* name;
    const char* sql;
    const char* expected;
};

// Lets gtest show the case name instead of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CurrencyExactness : public ::testing::TestWithParam<Case> {};

TEST_P(CurrencyExactness, GivesTheExactAmount) {
    const mdb::Database& db = CurrencyFixture::instance().database();
    // Uses the 金庫 table built by CurrencyFixture.
    EXPECT_EQ(run(db, QString::fromUtf8(GetParam().sql)).toStdString(), GetParam().expected) << GetParam().sql;
}

// Worked sums show the exactness. Rows 1 to 3 total -0.0001 + 1000000000000.0001 = 1000000000000,
// even though adding the largest amount to row 3 first would overflow. Rows 3 and 4 total exactly
// 101000000000000. Summing W adds the largest amount to further positive ones, so it must fail
// with 6. The sort puts the Null of row 6 before the smallest amount of row 2. AVG skips the Null
// of row 5, so AVG(W) averages two values. V > 1.00001 matches rows 1, 3, 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Statements, CurrencyExactness,
    ::testing::Values(
        Case{"plain_column", "SELECT V FROM 金庫 ORDER BY 番号",
             "922337203685477.5807\n-922337203685477.5808\n1000000000000.0001\n99999999999999.9999\n1000000000000.0001\nNull"},
        Case{"equal_to_a_literal", "SELECT 番号 FROM 金庫 WHERE V = 1000000000000.0001 ORDER BY 番号", "3\n5"},
        Case{"equal_to_the_largest_literal", "SELECT 番号 FROM 金庫 WHERE V = 922337203685477.5807", "1"},
        Case{"equal_to_a_negated_literal", "SELECT 番号 FROM 金庫 WHERE V = -922337203685477.5808", "2"},
        Case{"below_a_whole_number", "SELECT 番号 FROM 金庫 WHERE V < 100000000000000 AND V > 99999999999999", "4"},
        Case{"against_another_column", "SELECT 番号 FROM 金庫 WHERE V = W ORDER BY 番号", "1\n3"},
        Case{"another_column_a_hair_apart", "SELECT 番号 FROM 金庫 WHERE V < W ORDER BY 番号", "2\n4"},
        Case{"between_and_in", "SELECT 番号 FROM 金庫 WHERE V BETWEEN 1000000000000.0001 AND 99999999999999.9999 AND V In (1000000000000.0001, 1) ORDER BY 番号",
             "3\n5"},
        Case{"double_literal_compares_as_a_double", "SELECT COUNT(*) FROM 金庫 WHERE V > 1.00001", "4"},
        Case{"sort_key", "SELECT 番号 FROM 金庫 ORDER BY V, 番号", "6\n2\n3\n5\n4\n1"},
        Case{"group_key", "SELECT V, COUNT(*) FROM 金庫 WHERE 番号 In (3, 4, 5) GROUP BY V",
             "1000000000000.0001|2\n99999999999999.9999|1"},
        Case{"aggregates", "SELECT MAX(V), MIN(V), FIRST(V), LAST(W) FROM 金庫",
             "922337203685477.5807|-922337203685477.5808|922337203685477.5807|1"},
        Case{"sum_whose_partial_sums_overflow", "SELECT SUM(V) FROM 金庫 WHERE 番号 In (1, 2, 3)", "1000000000000"},
        Case{"sum_that_overflows", "SELECT SUM(W) FROM 金庫", "error 6"},
        Case{"sum_beyond_a_double", "SELECT SUM(V) FROM 金庫 WHERE 番号 In (3, 4)", "101000000000000"},
        Case{"arithmetic_with_whole_numbers", "SELECT V + 1, V - W, V * 2 FROM 金庫 WHERE 番号 = 3",
             "1000000000001.0001|0|2000000000000.0002"},
        Case{"product_of_amounts", "SELECT CCur(1.5) * CCur(0.0001), CCur(2.5) * CCur(2.5)", "0.0002|6.25"},
        Case{"sum_beyond_the_largest", "SELECT V + W FROM 金庫 WHERE 番号 = 1", "error 6"},
        Case{"product_beyond_the_largest", "SELECT V * 2 FROM 金庫 WHERE 番号 = 1", "error 6"},
        Case{"negating_the_smallest", "SELECT -V FROM 金庫 WHERE 番号 = 2", "error 6"},
        Case{"negating", "SELECT -V FROM 金庫 WHERE 番号 = 1", "-922337203685477.5807"},
        Case{"as_text", "SELECT CStr(V), V & '' FROM 金庫 WHERE 番号 = 2", "-922337203685477.5808|-922337203685477.5808"},
        Case{"ccur_of_a_literal", "SELECT CCur(922337203685477.5807), CCur(1.23456), CCur(Null)", "922337203685477.5807|1.2346|Null"},
        Case{"ccur_beyond_the_type", "SELECT CCur(1E+16)", "error 6"},
        Case{"with_a_double_through_a_double", "SELECT V * 0.5 FROM 金庫 WHERE 番号 = 3", "500000000000"},
        Case{"avg", "SELECT AVG(V), AVG(W) FROM 金庫 WHERE 番号 In (3, 5, 6)", "1000000000000.0001|500000000000.5"},
        Case{"union_with_a_long", "SELECT V FROM 金庫 WHERE 番号 = 3 UNION ALL SELECT 番号 FROM 金庫 WHERE 番号 = 2",
             "1000000000000.0001\n2"},
        Case{"iif_with_a_long", "SELECT IIf(番号 = 1, V, 0) FROM 金庫 WHERE 番号 In (1, 2) ORDER BY 番号", "922337203685477.5807\n0"},
        Case{"in_a_subquery_of_longs", "SELECT 番号 FROM 金庫 WHERE W In (SELECT 番号 FROM 金庫)", "6"}));

}  // namespace
}  // namespace tolvik::engine::testing
