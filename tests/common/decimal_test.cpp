/*
 * Checks the exact decimal type. It covers reading text and writing the shortest text back,
 * ordering by value, and sums that are exact and round only past the type's digits. It also covers
 * running totals and means, and conversions from integers, currency and doubles. Values are built
 * from text through the d helper, so every case reads as the literal it holds.
 */
#include "common/decimal.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using tolvik::Decimal;

// Parses a literal the test supplies. A text that fails to parse records a failure and yields a
// default Decimal, so the test goes on and reports the case.
Decimal d(const char* text) {
    const auto number = tolvik::exactDecimal(QString::fromUtf8(text));
    EXPECT_TRUE(number.has_value()) << text;
    return number.value_or(Decimal{});
}

std::string text(Decimal number) { return tolvik::decimalText(number).toStdString(); }

// One round trip: text is read, and written is the expected output.
struct Text {
    const char* text;
    const char* written;  // nullptr: not a Decimal the type holds exactly
};

class DecimalText : public testing::TestWithParam<Text> {};

TEST_P(DecimalText, ReadsExactlyAndWritesEverySignificantDigit) {
    const auto number = tolvik::exactDecimal(QString::fromUtf8(GetParam().text));
    // Whether reading succeeds must match whether an output is expected, before the output is
    // compared.
    ASSERT_EQ(number.has_value(), GetParam().written != nullptr) << GetParam().text;
    if (number) {
        EXPECT_EQ(text(*number), GetParam().written);
    }
}

// A plus sign and leading and trailing zeros are dropped on writing, and -0 writes as 0. Up to 28
// decimals and a magnitude up to the largest 29-digit value shown are accepted. One past that, a
// nonzero 29th decimal, an exponent, and texts with no digit or a stray character are refused;
// zeros past the 28th decimal are dropped.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DecimalText,
    testing::Values(Text{"1", "1"}, Text{"-1", "-1"}, Text{"4.000", "4"}, Text{"+12.50", "12.5"}, Text{".25", "0.25"},
                    Text{"-0", "0"}, Text{"0.000", "0"},
                    Text{"-0.0784734499180612994241100748", "-0.0784734499180612994241100748"},
                    Text{"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
                    Text{"79228162514264337593543950335", "79228162514264337593543950335"},
                    Text{"-7.9228162514264337593543950335", "-7.9228162514264337593543950335"},
                    Text{"1.50000000000000000000000000000000", "1.5"},  // zeros beyond the 28th decimal
                    Text{"79228162514264337593543950336", nullptr}, Text{"0.00000000000000000000000000001", nullptr},
                    Text{"1e3", nullptr}, Text{"", nullptr}, Text{"-", nullptr}, Text{".", nullptr}, Text{"1.2.3", nullptr},
                    Text{"12a", nullptr}));

// Values with different numbers of decimals compare by value, so 1.50 equals 1.5 and -0 equals 0.
TEST(DecimalOrder, ComparesValuesNotScales) {
    // Each below the next.
    const char* ascending[] = {"-79228162514264337593543950335", "-2", "-1.5", "-1.05", "-1", "-0.0000000000000000000000000001",
                               "0", "0.0000000000000000000000000001", "0.1", "0.15", "1", "1.0000000000000000000000000001",
                               "79228162514264337593543950334", "79228162514264337593543950335"};
    // Each adjacent pair is checked with <, > and !=, so all three operators agree with the same
    // order.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
        EXPECT_LT(d(ascending[i]), d(ascending[i + 1]));
        EXPECT_GT(d(ascending[i + 1]), d(ascending[i]));
        EXPECT_NE(d(ascending[i]), d(ascending[i + 1]));
    }
    EXPECT_EQ(d("1.50"), d("1.5"));
    EXPECT_EQ(d("-0"), d("0"));
    EXPECT_EQ(Decimal::of(0, 5, true), Decimal{});
}

TEST(DecimalArithmetic, SumsExactlyAndRoundsOnlyWhereTheTypeEnds) {
    EXPECT_EQ(text(*tolvik::decimalSum(d("0.1"), d("0.2"))), "0.3");
    EXPECT_EQ(text(*tolvik::decimalSum(d("1.5"), d("-1.5"))), "0");
    EXPECT_EQ(text(*tolvik::decimalSum(d("-0.0000000000000000000000000001"), d("1"))), "0.9999999999999999999999999999");
    // 29 digits in all: the last decimal goes, halves to the even neighbour.
    EXPECT_EQ(text(*tolvik::decimalSum(d("10000000000000000000000000000"), d("0.5"))), "10000000000000000000000000000");
    // 10000000000000000000000000001.5 is also halfway, and its even neighbour ends in 2.
    EXPECT_EQ(text(*tolvik::decimalSum(d("10000000000000000000000000001"), d("0.5"))), "10000000000000000000000000002");
    // A sum beyond the largest magnitude gives nothing.
    EXPECT_EQ(tolvik::decimalSum(d("79228162514264337593543950335"), d("1")), std::nullopt);
    EXPECT_EQ(text(*tolvik::decimalSum(d("79228162514264337593543950335"), d("-79228162514264337593543950335"))), "0");

    // A total with nothing added has no mean.
    tolvik::DecimalTotal total;
    EXPECT_TRUE(total.empty());
    EXPECT_EQ(total.mean(), std::nullopt);
    // Partial sums beyond the type are no overflow while the total fits.
    for (const char* n : {"79228162514264337593543950335", "79228162514264337593543950335", "-79228162514264337593543950335", "-1"})
        total.add(d(n));
    // The four inputs sum to the largest magnitude minus one, although the first two alone exceed
    // it.
    EXPECT_EQ(text(*total.total()), "79228162514264337593543950334");
    EXPECT_EQ(total.count(), 4);

    tolvik::DecimalTotal thirds;
    for (const char* n : {"1", "1", "0"}) thirds.add(d(n));
    // Two thirds is rounded at the 28th decimal, so its last digit is 7.
    EXPECT_EQ(text(*thirds.mean()), "0.6666666666666666666666666667");
    tolvik::DecimalTotal negative;
    for (const char* n : {"-1", "-2.5"}) negative.add(d(n));
    EXPECT_EQ(text(*negative.total()), "-3.5");
    EXPECT_EQ(text(*negative.mean()), "-1.75");
}

TEST(DecimalConversions, KeepEveryDigitOrTheDigitsOfTheSourceType) {
    // The lowest int64 keeps all 19 of its digits.
    EXPECT_EQ(text(tolvik::decimalFromInteger(std::numeric_limits<int64_t>::min())), "-9223372036854775808");
    // A Currency of -15 writes as -0.0015, so its raw value counts ten-thousandths.
    EXPECT_EQ(text(tolvik::decimalFromCurrency(tolvik::Currency{-15})), "-0.0015");
    // The second argument is the source type's significant digits. At 15, the double nearest 0.1
    // rounds back to 0.1 instead of its full binary expansion; 7 does the same for the float.
    EXPECT_EQ(text(*tolvik::decimalFromDouble(0.1, 15)), "0.1");
    EXPECT_EQ(text(*tolvik::decimalFromDouble(-1234.5678, 15)), "-1234.5678");
    EXPECT_EQ(text(*tolvik::decimalFromDouble(1e20, 15)), "100000000000000000000");
    // 1.5e-29 is below the smallest step of 28 decimals, so it becomes 0. 1e30 is beyond the
    // largest magnitude and NaN is no number, so both give nothing.
    EXPECT_EQ(text(*tolvik::decimalFromDouble(1.5e-29, 15)), "0");
    EXPECT_EQ(text(*tolvik::decimalFromDouble(0.1f, 7)), "0.1");
    EXPECT_EQ(tolvik::decimalFromDouble(1e30, 15), std::nullopt);
    EXPECT_EQ(tolvik::decimalFromDouble(std::nan(""), 15), std::nullopt);
    // The double given is the nearest one to the decimal, the same one the compiler picks for that
    // literal.
    EXPECT_EQ(tolvik::toDouble(d("-0.0784734499180612994241100748")), -0.0784734499180612994241100748);
    EXPECT_EQ(tolvik::toDouble(d("79228162514264337593543950335")), 79228162514264337593543950335.0);
}

}  // namespace
