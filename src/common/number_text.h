#pragma once

// Numbers read from text: the number a text begins with, whole numbers, rounding to 16 and 32
// bits.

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

}  // namespace tolvik
