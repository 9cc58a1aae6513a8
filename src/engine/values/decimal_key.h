#pragma once

// Decimal numbers as SQLite carries them: a blob whose bytes order as the numbers do, so that
// SQLite's own comparison, sorting, grouping, DISTINCT, Min and Max of blobs are exact.

#include "common/decimal.h"

#include <optional>
#include <string_view>

namespace tolvik::engine {

// A sign-and-magnitude class byte (0x80 for zero; above it the positive numbers by the place of
// their first digit, below it the negative ones the other way round), then the significant
// digits, complemented and closed by 0xFF for a negative number so that of two negative numbers
// with the same first digits the longer, larger in magnitude, sorts first. Equal numbers of
// different scales have one key.
inline constexpr int kDecimalKeyMax = 31;
int writeDecimalKey(unsigned char* out, Decimal number);  // answers the key's length
// Nothing for bytes that are no key.
std::optional<Decimal> decimalFromKey(std::string_view key);

}  // namespace tolvik::engine
