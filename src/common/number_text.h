#pragma once

// Numbers and text: the number a text begins with, whole numbers, rounding to 16 and 32 bits,
// and the text every place that shows a floating number writes.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tolvik {

// The number at the start of the text: leading blanks are skipped and the longest beginning
// that reads as a decimal number ("-12.5", "3e2", ".5") is taken; a text without one gives 0.
double leadingNumber(QStringView text);

// The number the whole text spells (blanks around it allowed), or nothing when any of the
// text is not part of it.
std::optional<double> wholeNumber(QStringView text);

// The number rounded to a whole one, halves to the even neighbour; nothing when the result
// does not fit.
std::optional<int16_t> roundToInt16(double number);
std::optional<int32_t> roundToInt32(double number);

// Significant digits of a Double's and of a Single's text.
inline constexpr int kDoubleDigits = 15;
inline constexpr int kSingleDigits = 7;

// The general form of a floating number at that many significant digits: the shorter of
// fixed and exponent notation, without trailing zeros, exponent form below 1E-04 and from
// 1E+digits on, the exponent with a sign and at least two digits ("1E+15", "1.5E-05").
// Negative zero is 0; infinities and NaN, which no column holds, are 0 too rather than words
// a spreadsheet misreads.
void appendNumberText(QString& out, double number, int significantDigits = kDoubleDigits);
QString numberText(double number, int significantDigits = kDoubleDigits);
// The same text as ASCII characters from `out` on (at most kNumberTextMax); answers their end.
inline constexpr int kNumberTextMax = 32;
char* writeNumberText(char* out, double number, int significantDigits = kDoubleDigits);

}  // namespace tolvik
