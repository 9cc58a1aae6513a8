/*
 * Tests Currency, a fixed-point amount held as an int64 "scaled" by 10000, so 1 stands for 0.0001.
 * The tests cover exact reading and writing of text, and arithmetic that returns nullopt instead
 * of wrapping. They also cover rounding from double, and a CurrencyTotal that holds partial sums
 * beyond int64.
 */
#include "common/currency.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using tolvik::Currency;

// These are the int64 limits, ±922337203685477.5807/5808 as amounts.
constexpr Currency kLargest{std::numeric_limits<int64_t>::max()};
constexpr Currency kSmallest{std::numeric_limits<int64_t>::min()};

struct Text {
    const char* text;
    std::optional<int64_t> scaled;  // nothing: not an exact amount
    const char* written;            // the amount's text, when there is one
};

class CurrencyText : public testing::TestWithParam<Text> {};

TEST_P(CurrencyText, ReadsExactlyAndWritesBack) {
    const auto amount = tolvik::exactCurrency(QString::fromUtf8(GetParam().text));
    ASSERT_EQ(amount.has_value(), GetParam().scaled.has_value()) << GetParam().text;
    if (!amount) return;
    EXPECT_EQ(amount->scaled, *GetParam().scaled);
    EXPECT_EQ(tolvik::currencyText(*amount).toStdString(), GetParam().written);
}

// "+3." writes back as "3" and ".25" as "0.25". Five decimals, as in "1.23456", are refused rather
// than rounded, and so are exponents, a lone sign and one past the largest amount.
INSTANTIATE_TEST_SUITE_P(
    Amounts, CurrencyText,
    testing::Values(Text{"12", 120000, "12"}, Text{"12.5", 125000, "12.5"}, Text{"-0.0001", -1, "-0.0001"},
                    Text{"+3.", 30000, "3"}, Text{".25", 2500, "0.25"}, Text{"1000000000000.0001", 10000000000000001, "1000000000000.0001"},
                    Text{"922337203685477.5807", kLargest.scaled, "922337203685477.5807"},
                    Text{"-922337203685477.5808", kSmallest.scaled, "-922337203685477.5808"},
                    Text{"922337203685477.5808", std::nullopt, ""}, Text{"1.23456", std::nullopt, ""},
                    Text{"1e3", std::nullopt, ""}, Text{"", std::nullopt, ""}, Text{"-", std::nullopt, ""},
                    Text{"1.2.3", std::nullopt, ""}, Text{"99999999999999999999999", std::nullopt, ""}));

TEST(CurrencyArithmetic, IsExactAndNeverWraps) {
    EXPECT_EQ(tolvik::currencySum(Currency{1}, Currency{2}), Currency{3});
    EXPECT_EQ(tolvik::currencySum(kLargest, Currency{1}), std::nullopt);
    // The difference 0 - kSmallest would be 922337203685477.5808, one past the largest amount.
    EXPECT_EQ(tolvik::currencyDifference(Currency{}, kSmallest), std::nullopt);
    EXPECT_EQ(tolvik::currencyDifference(Currency{}, kLargest), Currency{-kLargest.scaled});
    // 15000 × 1 / 10000 = 1.5 units, which rounds away from zero to 2, and -1.5 goes to -2.
    EXPECT_EQ(tolvik::currencyProduct(Currency{15000}, Currency{1}), Currency{2});      // 1.5 * 0.0001, half away from zero
    EXPECT_EQ(tolvik::currencyProduct(Currency{-15000}, Currency{1}), Currency{-2});
    EXPECT_EQ(tolvik::currencyProduct(kLargest, Currency{10000}), kLargest);           // times one
    EXPECT_EQ(tolvik::currencyProduct(kLargest, Currency{20000}), std::nullopt);
    // Division here is by a plain integer. 5/2 = 2.5 goes to the even 2, while 7/2 = 3.5 and -7/2
    // = -3.5 go to ±4.
    EXPECT_EQ(tolvik::currencyQuotient(Currency{5}, 2), Currency{2});                  // halves to even
    EXPECT_EQ(tolvik::currencyQuotient(Currency{7}, 2), Currency{4});
    EXPECT_EQ(tolvik::currencyQuotient(Currency{-7}, 2), Currency{-4});
    EXPECT_EQ(tolvik::currencyQuotient(kSmallest, 1), kSmallest);
}

TEST(CurrencyFromDouble, RoundsToFourPlacesWithinTheType) {
    EXPECT_EQ(tolvik::currencyFromDouble(1.5), Currency{15000});
    // -0.00005 is -0.5 scaled, which goes to the even 0. -1.23456 is -12345.6 scaled, which rounds
    // to -12346.
    EXPECT_EQ(tolvik::currencyFromDouble(-0.00005), Currency{0});
    EXPECT_EQ(tolvik::currencyFromDouble(-1.23456), Currency{-12346});
    EXPECT_EQ(tolvik::currencyFromDouble(0.03125), Currency{312});  // 312.5 exactly: to the even neighbour
    // 9.3e14 is above the largest amount of about 9.22e14.
    EXPECT_EQ(tolvik::currencyFromDouble(9.3e14), std::nullopt);
    EXPECT_EQ(tolvik::currencyFromDouble(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_DOUBLE_EQ(tolvik::toDouble(Currency{-15000}), -1.5);
}

TEST(CurrencyTotal, HoldsPartialSumsBeyondTheTypeAndSurvivesACopyAsBytes) {
    tolvik::CurrencyTotal total;
    EXPECT_TRUE(total.empty());
    total.add(kLargest);
    total.add(kLargest);
    // Twice kLargest does not fit in int64, so total() is empty even though the sum is kept.
    EXPECT_EQ(total.total(), std::nullopt);
    // Copied through memory that is only 8-byte aligned, as SQLite's aggregate memory is.
    alignas(8) unsigned char memory[sizeof(tolvik::CurrencyTotal) + 8];
    std::memcpy(memory + 8, &total, sizeof total);
    tolvik::CurrencyTotal copy;
    std::memcpy(&copy, memory + 8, sizeof copy);
    // Adding -kLargest brings the copied sum back to kLargest. This shows the over-range part
    // survived the byte copy through memory offset by 8.
    copy.add(Currency{-kLargest.scaled});
    EXPECT_EQ(copy.total(), kLargest);
}

}  // namespace
