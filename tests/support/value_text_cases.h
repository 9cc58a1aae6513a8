#pragma once

// The text of a floating number and of a date at every edge, as each place that writes one
// (the CSV file, a crosstab's column headings, the engine's conversion to text) must give it.

#include "common/number_text.h"

#include <iterator>

namespace tolvik::test {

struct NumberTextCase {
    const char* what;
    double number;
    int significantDigits;  // kSingleDigits for a Single, kDoubleDigits for a Double
    const char* text;
};

inline constexpr NumberTextCase kNumberTexts[] = {
    {"double tenth", 0.1, kDoubleDigits, "0.1"},
    {"double third", 1.0 / 3.0, kDoubleDigits, "0.333333333333333"},
    {"double fifteen digits", 123456789012345.0, kDoubleDigits, "123456789012345"},
    {"double 1E+15", 1e15, kDoubleDigits, "1E+15"},
    {"double sixteen digits", 1234567890123456.0, kDoubleDigits, "1.23456789012346E+15"},
    {"double ten thousandth", 0.0001, kDoubleDigits, "0.0001"},
    {"double hundred thousandth", 0.00001, kDoubleDigits, "1E-05"},
    {"double negative", -2.5, kDoubleDigits, "-2.5"},
    {"double negative zero", -0.0, kDoubleDigits, "0"},
    {"double three-digit exponent", 1e100, kDoubleDigits, "1E+100"},
    {"double tiny", 1.5e-20, kDoubleDigits, "1.5E-20"},
    {"single tenth", double(0.1f), kSingleDigits, "0.1"},
    {"single seven digits", 1234567.0, kSingleDigits, "1234567"},
    {"single ten million", 1e7, kSingleDigits, "1E+07"},
    {"single largest", double(3.40282347e38f), kSingleDigits, "3.402823E+38"},
    {"single small", double(1.5e-5f), kSingleDigits, "1.5E-05"},
    {"single ten thousandth", double(0.0001f), kSingleDigits, "0.0001"},
};

struct DateTextCase {
    const char* what;
    double days;
    const char* text;
};

inline constexpr DateTextCase kDateTexts[] = {
    {"date", 45000, "2023/03/15"},
    {"date and time", 45000.5, "2023/03/15 12:00:00"},
    {"one-digit hour", 45000.25 + 1.0 / 86400, "2023/03/15 6:00:01"},
    {"time alone", 0.75, "18:00:00"},
    {"noon alone", 0.5, "12:00:00"},
    {"day zero", 0, "0:00:00"},
    {"time alone before day zero", -0.5, "12:00:00"},
    {"before day zero", -1.25, "1899/12/29 6:00:00"},
    {"time rounding into the next day", 1.9999999, "1900/01/01"},
    {"time rounding into the next day before day zero", -2.9999999, "1899/12/29"},
    {"first date", -657434, "0100/01/01"},
    {"last second", 2958465 + 86399.0 / 86400, "9999/12/31 23:59:59"},
};

}  // namespace tolvik::test
