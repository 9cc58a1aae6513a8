/*
 * Checks how a day count is split into a calendar date and a second of the day, and how it is
 * written as text. The count is whole days from 1899-12-30, with the time of day as the fraction.
 * The split cases run as one parameterized suite, each named by its own name, and values that name
 * no date must give nothing.
 */
#include "common/day_count.h"

#include "support/value_text_cases.h"

#include <gtest/gtest.h>

namespace {

// One split case. The name doubles as the test's name, and seconds is the second of the day, from
// 0 to 86399.
struct Split {
    const char* name;
    double days;
    QDate date;
    int seconds;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const Split& s, std::ostream* os) { *os << s.name; }

class DayCountSplit : public testing::TestWithParam<Split> {};

TEST_P(DayCountSplit, GivesTheCalendarDayAndTheSecond) {
    const auto split = tolvik::splitDayCount(GetParam().days);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->date(), GetParam().date);
    EXPECT_EQ(split->seconds, GetParam().seconds);
}

// The whole part picks the day and the fraction's size gives the time forward from that day's
// midnight, so -1.25 is 1899-12-29 at 21600 seconds. Time rounds to the nearest second, and a full
// 86400 carries one day later: 1.9999999 becomes 1900-01-01 at 0, while 86399.4 seconds stays
// 86399. The last day of the type does not carry, so its time stays at 86399.
INSTANTIATE_TEST_SUITE_P(
    Counts, DayCountSplit,
    testing::Values(Split{"day_zero", 0, QDate(1899, 12, 30), 0}, Split{"noon", 45000.5, QDate(2023, 3, 15), 43200},
                    Split{"negative_day_counts_its_time_forward", -1.25, QDate(1899, 12, 29), 21600},
                    Split{"negative_fraction_alone", -0.5, QDate(1899, 12, 30), 43200},
                    Split{"a_hair_under_midnight", 1.9999999, QDate(1900, 1, 1), 0},
                    Split{"a_hair_under_midnight_before_day_zero", -1.9999999, QDate(1899, 12, 30), 0},
                    Split{"a_hair_under_midnight_of_day_zero", -0.9999999, QDate(1899, 12, 31), 0},
                    Split{"half_a_second_under_midnight", 1 + 86399.4 / 86400, QDate(1899, 12, 31), 86399},
                    Split{"first_day_of_the_type", -657434, QDate(100, 1, 1), 0},
                    Split{"last_second_of_the_first_day", -657434.99998842, QDate(100, 1, 1), 86399},
                    Split{"last_second_of_the_type", 2958465.99998843, QDate(9999, 12, 31), 86399},
                    Split{"last_day_does_not_carry_beyond_the_type", 2958465.9999999, QDate(9999, 12, 31), 86399}),
    [](const testing::TestParamInfo<Split>& info) { return info.param.name; });

TEST(DayCountSplit, NothingForWhatIsNoDate) {
    // -4e6 lies before the first day of the type, -657434, and 1e300 lies past its last; each
    // count is printed on failure.
    for (const double days : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -4e6})
        EXPECT_FALSE(tolvik::splitDayCount(days).has_value()) << days;
}

// Each shared case carries its own description, which is printed when it fails.
TEST(DayCountText, GivesTheShortDateAndTheTimeAtEveryEdge) {
    for (const auto& c : tolvik::test::kDateTexts)
        EXPECT_EQ(tolvik::dayCountText(c.days).toStdString(), c.text) << c.what;
}

TEST(DayCountText, NothingForWhatIsNoDate) {
    for (const double days : {std::numeric_limits<double>::quiet_NaN(), 1e300})
        EXPECT_TRUE(tolvik::dayCountText(days).isEmpty()) << days;
}

}  // namespace
