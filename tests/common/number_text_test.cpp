#include "common/number_text.h"

#include "support/value_text_cases.h"

#include <QString>

#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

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

TEST(RoundToInt, HalvesGoToTheEvenNeighbourAndOverflowGivesNothing) {
    const std::pair<double, std::optional<int16_t>> small[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767, 32767}, {32767.5, std::nullopt},
        {-32768, -32768}, {-32768.5, -32768}, {-32769, std::nullopt}, {40000, std::nullopt}, {1e300, std::nullopt},
    };
    for (const auto& [number, expected] : small) EXPECT_EQ(roundToInt16(number), expected) << number;
    const std::pair<double, std::optional<int32_t>> large[] = {
        {2147483647, 2147483647}, {2147483647.5, std::nullopt}, {-2147483648.0, INT32_MIN}, {0.5, 0}, {1.5, 2},
    };
    for (const auto& [number, expected] : large) EXPECT_EQ(roundToInt32(number), expected) << number;
}

TEST(NumberText, GivesTheGeneralFormAtEveryEdge) {
    for (const auto& c : test::kNumberTexts) {
        EXPECT_EQ(numberText(c.number, c.significantDigits).toStdString(), c.text) << c.what;
        QString line = QStringLiteral("a,");
        appendNumberText(line, c.number, c.significantDigits);
        EXPECT_EQ(line.toStdString(), std::string("a,") + c.text) << c.what;
    }
}

TEST(NumberText, InfinitiesAndNaNAreZero) {
    for (const double number : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(numberText(number), QStringLiteral("0"));
}

}  // namespace
