/*
 * Checks reading numbers from text and writing them as text. It covers the leading number of a
 * text, a text that must be a number as a whole, and rounding to 16- and 32-bit integers. It also
 * covers the general form written at a type's significant digits. The writer is tested on shared
 * edge cases and against std::to_chars over a seeded stream of random and typical values.
 */
#include "common/number_text.h"

#include "support/value_text_cases.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

// Blanks before the number are skipped, and the longest prefix that reads as a decimal is taken:
// '1e' stops before the e and '2.5.1' at the second point. Full-width digits are not digits, and a
// text with no number gives 0.
TEST(LeadingNumber, TakesTheLongestDecimalBeginningAfterBlanks) {
    const std::pair<QString, double> cases[] = {
        {QStringLiteral("12"), 12},
        {QStringLiteral("  12abc"), 12},
        {QStringLiteral("-3.5x"), -3.5},
        {QStringLiteral("+7"), 7},
        {QStringLiteral(".5"), 0.5},
        {QStringLiteral("1e3"), 1000},
        {QStringLiteral("1e"), 1},
        {QStringLiteral("2.5.1"), 2.5},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("-"), 0},
        {QStringLiteral("."), 0},
        {QStringLiteral("１２"), 0},
        {QString(), 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(leadingNumber(text), expected) << text.toStdString();
}

// Blanks around the number are allowed; any other character, even a blank between digits, gives
// nothing.
TEST(WholeNumber, NeedsTheWholeTextToBeTheNumber) {
    const std::pair<QString, std::optional<double>> cases[] = {
        {QStringLiteral("123"), 123},
        {QStringLiteral(" 123 "), 123},
        {QStringLiteral("-2.5"), -2.5},
        {QStringLiteral("12abc"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("1 2"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(wholeNumber(text), expected) << text.toStdString();
}

// Halves round to the even neighbour before the range check, so 32767.5 becomes 32768 and fails,
// while -32768.5 becomes -32768 and fits.
TEST(RoundToInt, HalvesGoToTheEvenNeighbourAndOverflowGivesNothing) {
    const std::pair<double, std::optional<int16_t>> small[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767, 32767}, {32767.5, std::nullopt},
        {-32768, -32768}, {-32768.5, -32768}, {-32769, std::nullopt}, {40000, std::nullopt}, {1e300, std::nullopt},
    };
    for (const auto& [number, expected] : small) EXPECT_EQ(roundToInt16(number), expected) << number;
    // 2147483647.5 rounds to 2147483648, one past the largest int32, so it gives nothing.
    const std::pair<double, std::optional<int32_t>> large[] = {
        {2147483647, 2147483647}, {2147483647.5, std::nullopt}, {-2147483648.0, INT32_MIN}, {0.5, 0}, {1.5, 2},
    };
    for (const auto& [number, expected] : large) EXPECT_EQ(roundToInt32(number), expected) << number;
}

TEST(NumberText, GivesTheGeneralFormAtEveryEdge) {
    // Each case goes through both writers, and the appending one must add its text after what the
    // line already holds.
    for (const auto& c : test::kNumberTexts) {
        EXPECT_EQ(numberText(c.number, c.significantDigits).toStdString(), c.text) << c.what;
        QString line = QStringLiteral("a,");
        appendNumberText(line, c.number, c.significantDigits);
        EXPECT_EQ(line.toStdString(), std::string("a,") + c.text) << c.what;
    }
}

// The general form is written from the number's shortest text where that is exact; the general
// conversion at the given precision, slower but exact for every number, is the judge.
TEST(NumberText, IsTheGeneralConversionAtItsPrecision) {
    // The reference is to_chars in general format at the given precision, with the exponent letter
    // raised to E to match the writer.
    const auto general = [](double number, int significantDigits) {
        std::array<char, 64> text;
        const char* end = std::to_chars(text.begin(), text.end(), number, std::chars_format::general, significantDigits).ptr;
        std::string written(text.data(), static_cast<size_t>(end - text.data()));
        std::replace(written.begin(), written.end(), 'e', 'E');
        return written;
    };
    const auto expectSame = [&](double number, int significantDigits) {
        // The writer fills a buffer of kNumberTextMax chars and returns the end of what it wrote.
        std::array<char, kNumberTextMax> text;
        const char* end = writeNumberText(text.data(), number, significantDigits);
        ASSERT_EQ(std::string(text.data(), static_cast<size_t>(end - text.data())), general(number, significantDigits)) << std::hexfloat << number;
    };
    // A fixed seed keeps every run the same, so a failure can be repeated.
    std::mt19937_64 random(26);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = random();
        const double anyDouble = std::bit_cast<double>(bits);
        // Each bit pattern is tried as a double and, through its low 32 bits, as a float.
        // Infinities, NaNs and zeros are skipped, and infinities and NaN have their own test.
        if (std::isfinite(anyDouble) && anyDouble != 0) expectSame(anyDouble, kDoubleDigits);
        const float anyFloat = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (std::isfinite(anyFloat) && anyFloat != 0) expectSame(anyFloat, kSingleDigits);
        // Quotients, whose texts run to every digit, and the values a column of amounts holds.
        expectSame(static_cast<double>(bits % 100000000) / 7.0, kDoubleDigits);
        expectSame(static_cast<double>(bits % 1000000) / 100.0, kDoubleDigits);
        expectSame(static_cast<float>(bits % 100000) / 3.0f, kSingleDigits);
        expectSame(static_cast<float>(bits % 100000) / 1000.0f, kSingleDigits);
    }
    // Texts that end exactly halfway, and carries through every digit.
    for (const double number : {0.5, 1.0000000000000005, 2.0000000000000005e-5, 9.9999999999999995, 0.99999995,
                                999999.95, 1.2345675, 9.9999995e22, 1e15, 999999999999999.5, 123456789012345.6})
        for (const int significantDigits : {kSingleDigits, kDoubleDigits}) {
            // Each number is written at single and double precision and with both signs.
            expectSame(number, significantDigits);
            expectSame(-number, significantDigits);
        }
}

TEST(NumberText, InfinitiesAndNaNAreZero) {
    for (const double number : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(numberText(number), QStringLiteral("0"));
}

}  // namespace
