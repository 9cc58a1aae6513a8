#pragma once

// How the engine turns values into text and back: CStr, &, Like over numbers, CDbl and the rest.

#include "mdb/value.h"

#include <QString>

#include <optional>

namespace tolvik::engine {

// How the engine turns values into text and back, for CStr, &, Like over numbers and the
// conversion functions.

// The significant digits of a number's text (numberText): a Single's 7, or a Double's 15.
int significantDigits(mdb::TypeCode type);

// Text read as a number where the engine converts implicitly or with CDbl and friends:
// blanks around, a sign, digit grouping commas, a fraction, an exponent, &H and &O prefixes.
// A number beyond a Double gives its infinity, for the caller to report as an overflow.
std::optional<double> textToNumber(const QString& text);

// Val: the longest number at the start, blanks anywhere ignored; 0 when there is none, and
// nothing when the number lies beyond a Double (or its &H or &O digits beyond a 64-bit
// integer).
std::optional<double> val(const QString& text);

// Round half to even, as CInt, CLng and Round do.
double roundHalfEven(double value);
double roundHalfEven(double value, int decimals);

}  // namespace tolvik::engine
