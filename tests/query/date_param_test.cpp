/*
 * Tests expandDateParam, which replaces the first %%TODAY%% token in a key with a date written
 * yyyy/MM/dd and keeps the rest of the key. The token may carry a signed count of days (D), months
 * (M) or years (Y). Each case fixes today with a FixedClock and compares the whole returned key.
 * The key comes back unchanged for lowercase forms, full-width digits, a stray blank, a move that
 * leaves the years 100 to 9999, or a count too large to read.
 */
#include "query/date_param.h"

#include <gtest/gtest.h>

namespace {

// today feeds the clock, key is the input, and expected is the whole returned key.
struct DateCase {
    QDate today;
    const char16_t* key;
    const char16_t* expected;
};

// Failure output shows the ISO date and the key.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.today.toString(Qt::ISODate).toStdString() << ' ' << QString::fromUtf16(c.key).toStdString();
}

class ExpandDateParam : public testing::TestWithParam<DateCase> {};

// A new FixedClock per case makes c.today the only day the function can see.
TEST_P(ExpandDateParam, ReplacesTheFirstWellFormedToken) {
    const DateCase& c = GetParam();
    const tolvik::FixedClock clock(c.today);
    EXPECT_EQ(tolvik::query::expandDateParam(QString::fromUtf16(c.key), clock), QString::fromUtf16(c.expected));
}

// Against this day, -15M lands on 2022/12/05, +300D on 2024/12/30 and +007D on 2024/03/12, so
// leading zeros in the count are accepted. -1924Y gives 0100/03/05, with the year padded to four
// digits, while -1925Y falls below year 100 and leaves the key unchanged.
const QDate k20240305(2024, 3, 5);

INSTANTIATE_TEST_SUITE_P(
    Tokens, ExpandDateParam,
    testing::Values(
        DateCase{k20240305, u"%%TODAY%%", u"2024/03/05"},
        DateCase{k20240305, u"#%%TODAY-1D%%#", u"#2024/03/04#"},
        DateCase{k20240305, u"#%%TODAY-1M%%#", u"#2024/02/05#"},
        DateCase{k20240305, u"'%%TODAY+10D%%'", u"'2024/03/15'"},
        DateCase{k20240305, u"%%TODAY+0D%%", u"2024/03/05"},
        DateCase{k20240305, u"%%TODAY-0M%%", u"2024/03/05"},
        DateCase{k20240305, u"%%TODAY+007D%%", u"2024/03/12"},
        DateCase{k20240305, u"%%TODAY-2Y%%", u"2022/03/05"},
        DateCase{k20240305, u"%%TODAY-15M%%", u"2022/12/05"},
        DateCase{k20240305, u"%%TODAY+300D%%", u"2024/12/30"},
        DateCase{k20240305, u"a %%TODAY%% b", u"a 2024/03/05 b"},
        // Only the first token is replaced.
        DateCase{k20240305, u"%%TODAY%%-%%TODAY%%", u"2024/03/05-%%TODAY%%"},
        DateCase{k20240305, u"%%TODAY-1D%%%%TODAY%%", u"2024/03/04%%TODAY%%"},
        // Malformed tokens leave the whole key as it was, even when a later token is fine.
        DateCase{k20240305, u"%%TODAY", u"%%TODAY"},
        DateCase{k20240305, u"%%TODAY%", u"%%TODAY%"},
        DateCase{k20240305, u"%%TODAY+D%%", u"%%TODAY+D%%"},
        DateCase{k20240305, u"%%TODAY+3X%%", u"%%TODAY+3X%%"},
        DateCase{k20240305, u"%%TODAY+3D%", u"%%TODAY+3D%"},
        DateCase{k20240305, u"%%TODAY+3d%%", u"%%TODAY+3d%%"},
        DateCase{k20240305, u"%%TODAY+3", u"%%TODAY+3"},
        DateCase{k20240305, u"%%TODAY+3D", u"%%TODAY+3D"},
        DateCase{k20240305, u"%%TODAY 1D%%", u"%%TODAY 1D%%"},
        DateCase{k20240305, u"%%TODAY+１D%%", u"%%TODAY+１D%%"},
        DateCase{k20240305, u"%%today%%", u"%%today%%"},
        DateCase{k20240305, u"%%TODAYX%% %%TODAY%%", u"%%TODAYX%% %%TODAY%%"},
        DateCase{k20240305, u"", u""},
        DateCase{k20240305, u"'abc'", u"'abc'"},
        // Month and year moves fall on the last day of a shorter month.
        DateCase{QDate(2024, 3, 31), u"%%TODAY-1M%%", u"2024/02/29"},
        DateCase{QDate(2023, 3, 31), u"%%TODAY-1M%%", u"2023/02/28"},
        DateCase{QDate(2024, 1, 31), u"%%TODAY+3M%%", u"2024/04/30"},
        DateCase{QDate(2024, 2, 29), u"%%TODAY+1Y%%", u"2025/02/28"},
        DateCase{QDate(2024, 2, 29), u"%%TODAY+4Y%%", u"2028/02/29"},
        DateCase{QDate(2024, 12, 31), u"%%TODAY+1D%%", u"2025/01/01"},
        // Moves outside the years 100 to 9999 leave the key unchanged.
        DateCase{QDate(9999, 12, 31), u"%%TODAY+1D%%", u"%%TODAY+1D%%"},
        DateCase{QDate(9999, 12, 31), u"%%TODAY+1M%%", u"%%TODAY+1M%%"},
        DateCase{QDate(100, 1, 1), u"%%TODAY-1D%%", u"%%TODAY-1D%%"},
        DateCase{QDate(100, 1, 1), u"%%TODAY+0D%%", u"0100/01/01"},
        DateCase{k20240305, u"%%TODAY-1924Y%%", u"0100/03/05"},
        DateCase{k20240305, u"%%TODAY-1925Y%%", u"%%TODAY-1925Y%%"},
        DateCase{k20240305, u"%%TODAY+7976Y%%", u"%%TODAY+7976Y%%"},
        DateCase{k20240305, u"%%TODAY+99999999999999999999999999D%%", u"%%TODAY+99999999999999999999999999D%%"},
        DateCase{k20240305, u"%%TODAY-99999999999999999999999999M%%", u"%%TODAY-99999999999999999999999999M%%"},
        DateCase{k20240305, u"%%TODAY+99999999999999999999999999Y%%", u"%%TODAY+99999999999999999999999999Y%%"}));

}  // namespace
