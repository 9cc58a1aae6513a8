// Decimal: an exact number of up to 28 decimals as the database stores it (a sign, a 96-bit
// magnitude and a scale), its comparison, sums and quotients, its text and its reading from text
// and from other numbers. No value passes through a double on the way.
#pragma once

#include "common/currency.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace tolvik {

inline constexpr int kDecimalMaxScale = 28;
inline constexpr unsigned __int128 kDecimalMaxMagnitude = (static_cast<unsigned __int128>(1) << 96) - 1;

// The number magnitude / 10^scale, negative when `negative`. Equal numbers of different scales
// (1.5 and 1.50) are equal; a negative zero is zero.
struct Decimal {
    uint64_t low = 0;    // the magnitude's low 64 bits
    uint32_t high = 0;   // and its high 32 bits
    uint8_t scale = 0;   // 0 to kDecimalMaxScale
    bool negative = false;

    unsigned __int128 magnitude() const { return static_cast<unsigned __int128>(high) << 64 | low; }
    bool isZero() const { return low == 0 && high == 0; }
    // A magnitude up to kDecimalMaxMagnitude and a scale up to kDecimalMaxScale.
    static Decimal of(unsigned __int128 magnitude, int scale, bool negative);

    friend bool operator==(Decimal a, Decimal b);
    friend std::strong_ordering operator<=>(Decimal a, Decimal b);
};

// -1, 0 or 1 as a is below, equal to or above b.
int compare(Decimal a, Decimal b);

Decimal decimalFromInteger(int64_t number);
Decimal decimalFromCurrency(Currency amount);
// The number as its text at that many significant digits shows it (a Double's 0.1 is 0.1, not
// the binary fraction nearest it), as the engine turns a floating number into a Decimal;
// nothing when it is not a number or lies beyond the type.
std::optional<Decimal> decimalFromDouble(double number, int significantDigits);
// The nearest double.
double toDouble(Decimal number);

// A decimal numeral that the type holds exactly: an optional sign, digits, and at most 28
// decimals after a point (trailing zeros beyond them are allowed); nothing for any other text.
std::optional<Decimal> exactDecimal(QStringView text);

// Every significant digit, no exponent, no grouping, no trailing zeros after the point
// ("1", "-0.0784734499180612994241100748", "12.5").
void appendDecimalText(QString& out, Decimal number);
QString decimalText(Decimal number);
// The same text as ASCII characters from `out` on (at most kDecimalTextMax); answers their end.
inline constexpr int kDecimalTextMax = 32;
char* writeDecimalText(char* out, Decimal number);

// The exact sum rounded to fit the type (to fewer decimals, halves to the even neighbour);
// nothing when its whole part does not fit.
std::optional<Decimal> decimalSum(Decimal a, Decimal b);

// An exact sum of any number of Decimals, rounded to fit the type once at the end. All zero
// bytes are an empty sum, and it is copied as bytes: SQLite's aggregate memory (zeroed, and only
// 8-byte aligned) can hold it, copied in and out.
class DecimalTotal {
public:
    void add(Decimal number);
    bool empty() const { return count_ == 0; }
    int64_t count() const { return count_; }
    // Nothing when the total does not fit the type.
    std::optional<Decimal> total() const;
    // The total divided by the count of numbers added, rounded to fit; nothing when empty or
    // when the total does not fit.
    std::optional<Decimal> mean() const;

private:
    // The sum is whole_ + fraction_ / 10^28, the fraction from 0 up to below 10^28.
    __int128 whole_ = 0;
    unsigned __int128 fraction_ = 0;
    int64_t count_ = 0;
};

}  // namespace tolvik
