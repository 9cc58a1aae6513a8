// The order-keeping blob of a Decimal.

#include "decimal_key.h"

#include <array>

namespace tolvik::engine {

namespace {

// The zero byte sits mid-range, so every positive key sorts above it and every negative key below
// it.
constexpr unsigned char kZero = 0x80;
constexpr unsigned char kNegativeEnd = 0xFF;
// The place of the first significant digit (the number is 0.ddd × 10^place), from -27
// (0.0…01 at 28 decimals) to 29, biased to 1 to 57.
constexpr int kPlaceBias = 28;
constexpr int kMaxPlace = 29;

}  // namespace

// out must hold kDecimalKeyMax bytes.
int writeDecimalKey(unsigned char* out, Decimal number) {
    if (number.isZero()) {
        out[0] = kZero;
        return 1;
    }
    std::array<char, kDecimalTextMax> digits;
    // The digits are those of the magnitude as a whole number. 12.5 has magnitude 125 and scale 1,
    // so the digits are "125" and place is 3 - 1 = 2. Trailing zeros are then dropped, so 1.50 and
    // 1.5 both give "15" with place 1.
    const char* end = writeDecimalText(digits.data(), Decimal::of(number.magnitude(), 0, false));
    const int place = int(end - digits.data()) - number.scale;
    while (end[-1] == '0') --end;
    unsigned char* c = out;
    if (number.negative) {
        *c++ = static_cast<unsigned char>(kZero - (place + kPlaceBias));
        // Each digit is complemented to '9' minus its value: 3 is written as '6'.
        for (const char* d = digits.data(); d < end; ++d) *c++ = static_cast<unsigned char>('9' - *d + '0');
        *c++ = kNegativeEnd;
    } else {
        *c++ = static_cast<unsigned char>(kZero + (place + kPlaceBias));
        for (const char* d = digits.data(); d < end; ++d) *c++ = static_cast<unsigned char>(*d);
    }
    return int(c - out);
}

std::optional<Decimal> decimalFromKey(std::string_view key) {
    if (key.empty()) return std::nullopt;
    const auto head = static_cast<unsigned char>(key[0]);
    if (head == kZero) return key.size() == 1 ? std::optional(Decimal{}) : std::nullopt;
    const bool negative = head < kZero;
    // The place is undone from the head byte's distance to kZero, mirroring the write.
    const int place = (negative ? kZero - head : head - kZero) - kPlaceBias;
    std::string_view digits = key.substr(1);
    if (negative) {
        if (digits.empty() || static_cast<unsigned char>(digits.back()) != kNegativeEnd) return std::nullopt;
        digits.remove_suffix(1);
    }
    const int count = int(digits.size());
    if (place > kMaxPlace || count == 0 || count > kMaxPlace + 1) return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (const char byte : digits) {
        const int digit = negative ? '9' - byte : byte - '0';
        if (digit < 0 || digit > 9) return std::nullopt;
        magnitude = magnitude * 10 + unsigned(digit);
    }
    // A negative scale means zeros were stripped: 1000 stores "1" with place 4, so the scale of -3
    // multiplies the magnitude back to 1000 with scale 0.
    int scale = count - place;
    for (; scale < 0; ++scale) magnitude *= 10;
    if (scale > kDecimalMaxScale || magnitude > kDecimalMaxMagnitude) return std::nullopt;
    return Decimal::of(magnitude, scale, negative);
}

}  // namespace tolvik::engine
