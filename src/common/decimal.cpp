// Decimal numbers: exact comparison and sums through a split into whole part and 28 decimals,
// text in and out.
#include "common/decimal.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tolvik {

namespace {

using u128 = unsigned __int128;

// Multiplies out 10^n in 128 bits; 10^38 is the largest power of ten below 2^128, so n runs from 0
// to 38.
constexpr u128 power10(int n) {
    u128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Every power from 10^0 to 10^38, built at compile time, so pow10 is a table lookup; any index
// outside 0 to 38 lies beyond the table.
constexpr std::array<u128, 39> kPowers = [] {
    std::array<u128, 39> p{};
    for (int i = 0; i < 39; ++i) p[size_t(i)] = power10(i);
    return p;
}();

constexpr u128 pow10(int n) { return kPowers[size_t(n)]; }

// 10^28, the value of one whole in Split's fraction, so every fraction lies in [0, kUnit).
constexpr u128 kUnit = pow10(kDecimalMaxScale);  // one, in the split's fraction

// A number as its whole part (rounded down, so negative for a negative number) and the rest in
// units of 10^-28, from 0 up to below 10^28: every Decimal is one exactly, and two of them
// order and add as plain pairs of integers.
struct Split {
    __int128 whole = 0;
    u128 fraction = 0;
};

// The whole part comes from dividing by 10^scale, and the remainder is padded out to 28 decimals.
// For -1.25 (magnitude 125, scale 2) that is whole 1 and fraction 25·10^26. A negative number with
// a fraction moves one whole down, giving -2 and 75·10^26, since -2 + 0.75 is -1.25.
Split split(Decimal d) {
    const u128 m = d.magnitude();
    const u128 whole = m / pow10(d.scale);
    const u128 fraction = (m % pow10(d.scale)) * pow10(kDecimalMaxScale - d.scale);
    if (!d.negative) return Split{__int128(whole), fraction};
    // With no fraction the whole part is only negated; kUnit - 0 would be 10^28, outside the
    // fraction's range.
    if (fraction == 0) return Split{-__int128(whole), 0};
    return Split{-__int128(whole) - 1, kUnit - fraction};
}

// The Decimal nearest to whole + fraction / 10^28 (of that sign): as many decimals as fit in
// the magnitude, the rest rounded, halves to the even neighbour; trailing zeros dropped.
std::optional<Decimal> fitted(bool negative, u128 whole, u128 fraction) {
    // A whole part above 2^96 - 1 fits at no scale, not even with every decimal dropped.
    if (whole > kDecimalMaxMagnitude) return std::nullopt;
    int scale = kDecimalMaxScale;
    while (scale > 0 && whole > kDecimalMaxMagnitude / pow10(scale)) --scale;
    // Starts at the most decimals the whole part leaves room for. When rounding up carries the
    // magnitude past the maximum, the loop tries again with one decimal fewer.
    for (;; --scale) {
        const u128 divisor = pow10(kDecimalMaxScale - scale);
        // The whole part shifted up by scale digits, plus the leading scale decimals of the
        // 28-digit fraction.
        u128 magnitude = whole * pow10(scale) + fraction / divisor;
        const u128 rest = fraction % divisor, half = divisor / 2;
        // At scale 28 the divisor is 1, nothing is dropped and half is 0. Without the divisor > 1
        // test, rest == half would hold and an odd magnitude would be raised.
        if (divisor > 1 && (rest > half || (rest == half && magnitude % 2 != 0))) ++magnitude;
        // Rounding up can pass the 96-bit maximum, for example when every digit is a nine; the
        // next pass rounds at one place fewer.
        if (magnitude <= kDecimalMaxMagnitude) {
            u128 m = magnitude;
            int s = scale;
            // Trailing zeros are dropped so the result always has its smallest scale (2.50 comes
            // out as 2.5).
            while (s > 0 && m % 10 == 0) {
                m /= 10;
                --s;
            }
            return Decimal::of(m, s, negative);
        }
        // Reached only when the whole part is exactly the maximum and the fraction rounds it up.
        if (scale == 0) return std::nullopt;
    }
}

// Undoes split: a negative pair with a fraction gets magnitude whole -(whole + 1) and fraction 1 -
// fraction. So -2 and 0.75 give 1 and 0.25, which is -1.25.
std::optional<Decimal> joined(Split s) {
    if (s.whole >= 0) return fitted(false, u128(s.whole), s.fraction);
    if (s.fraction == 0) return fitted(true, u128(-s.whole), 0);
    return fitted(true, u128(-(s.whole + 1)), kUnit - s.fraction);
}

// The digits of a magnitude, written from `end` backwards; answers where they begin.
char* writeDigitsBackwards(char* end, u128 m) {
    // 10^19 is the largest power of ten in 64 bits. Each full chunk writes all 19 digits, zeros
    // inside the number included; the highest part has no leading zeros. The do loop writes "0"
    // for a zero magnitude.
    constexpr uint64_t kChunk = 10'000'000'000'000'000'000ULL;  // 10^19
    while (m >= kChunk) {
        uint64_t chunk = uint64_t(m % kChunk);
        m /= kChunk;
        for (int i = 0; i < 19; ++i) {
            *--end = char('0' + chunk % 10);
            chunk /= 10;
        }
    }
    uint64_t rest = uint64_t(m);
    do {
        *--end = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    return end;
}

}  // namespace

// Only the low 96 bits of the magnitude are kept, so callers keep to kDecimalMaxMagnitude. A zero
// never carries the negative flag.
Decimal Decimal::of(unsigned __int128 magnitude, int scale, bool negative) {
    Decimal d;
    d.low = uint64_t(magnitude);
    d.high = uint32_t(magnitude >> 64);
    d.scale = uint8_t(scale);
    d.negative = negative && magnitude != 0;
    return d;
}

int compare(Decimal a, Decimal b) {
    // A zero built directly with negative set still counts as zero, not as a negative number.
    const bool aNegative = a.negative && !a.isZero(), bNegative = b.negative && !b.isZero();
    if (aNegative != bNegative) return aNegative ? -1 : 1;
    // At equal scales the magnitudes compare directly, with the answer reversed for two negatives.
    if (a.scale == b.scale) {
        const u128 x = a.magnitude(), y = b.magnitude();
        const int c = x < y ? -1 : x > y;
        return aNegative ? -c : c;
    }
    // At different scales both numbers are split and compared as pairs: first the whole parts,
    // then the fractions. This works because every fraction lies in [0, 10^28).
    const Split x = split(a), y = split(b);
    if (x.whole != y.whole) return x.whole < y.whole ? -1 : 1;
    return x.fraction < y.fraction ? -1 : x.fraction > y.fraction;
}

bool operator==(Decimal a, Decimal b) { return compare(a, b) == 0; }

std::strong_ordering operator<=>(Decimal a, Decimal b) { return compare(a, b) <=> 0; }

// Negating in unsigned arithmetic gives the magnitude of INT64_MIN without signed overflow.
Decimal decimalFromInteger(int64_t number) {
    const u128 magnitude = number < 0 ? u128(0 - uint64_t(number)) : u128(number);
    return Decimal::of(magnitude, 0, number < 0);
}

Decimal decimalFromCurrency(Currency amount) {
    const u128 magnitude = amount.scaled < 0 ? u128(0 - uint64_t(amount.scaled)) : u128(amount.scaled);
    return Decimal::of(magnitude, 4, amount.scaled < 0);
}

// Example at 15 digits: 0.1 is written "1.00000000000000e-01", giving 15 digits, a value of 10^14
// and exponent -1. The scale is 15 - 1 + 1 = 15, and stripping trailing zeros leaves 1 at scale 1.
std::optional<Decimal> decimalFromDouble(double number, int significantDigits) {
    if (!std::isfinite(number)) return std::nullopt;
    // d.ddde±x: the digits and the power of ten of the first.
    std::array<char, 64> text;
    const auto written = std::to_chars(text.data(), text.data() + text.size(), std::fabs(number),
                                       std::chars_format::scientific, significantDigits - 1);
    const char* c = text.data();
    u128 digits = 0;
    int count = 0;
    for (; c < written.ptr && *c != 'e'; ++c) {
        if (*c == '.') continue;
        digits = digits * 10 + u128(*c - '0');
        ++count;
    }
    int exponent = 0;
    // Skips the 'e' and any '+', which from_chars does not accept before a number.
    std::from_chars(c + 1 + (c[1] == '+'), written.ptr, exponent);
    // The digits stand for d.ddd × 10^exponent, so they carry count - 1 - exponent decimals; a
    // negative scale means whole zeros to append.
    int scale = count - 1 - exponent;
    if (scale < 0) {
        // Appending zeros must leave the digits within the 38 that 128 bits hold; the 96-bit check
        // below can still refuse the result.
        if (-scale > 38 - count) return std::nullopt;
        digits *= pow10(-scale);
        scale = 0;
    }
    // Beyond 28 decimals the digits are rounded away, halves to the even neighbour.
    if (scale > kDecimalMaxScale) {
        const int dropped = scale - kDecimalMaxScale;
        // More than 38 dropped digits rounds any value to zero, and pow10 has no such power.
        if (dropped > 38) return Decimal{};
        const u128 divisor = pow10(dropped), rest = digits % divisor, half = divisor / 2;
        digits /= divisor;
        if (rest > half || (rest == half && digits % 2 != 0)) ++digits;
        scale = kDecimalMaxScale;
    }
    if (digits > kDecimalMaxMagnitude) return std::nullopt;
    while (scale > 0 && digits % 10 == 0) {
        digits /= 10;
        --scale;
    }
    return Decimal::of(digits, scale, number < 0);
}

// Goes through the decimal text so that from_chars rounds the exact numeral to its nearest double.
double toDouble(Decimal number) {
    std::array<char, kDecimalTextMax> text;
    const char* end = writeDecimalText(text.data(), number);
    double value = 0;
    std::from_chars(text.data(), end, value);
    return value;
}

std::optional<Decimal> exactDecimal(QStringView text) {
    qsizetype i = 0;
    // A leading '+' is accepted and ignored; only '-' makes the result negative.
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    u128 magnitude = 0;
    int digits = 0, scale = 0, zerosPending = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A second point is not a digit, so it falls through to the refusal below.
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        ++digits;
        // Zeros after the point are kept back until a digit follows them, so that trailing ones
        // beyond the 28th decimal are no reason to refuse the text.
        if (point && c == u'0') {
            ++zerosPending;
            continue;
        }
        // Pending zeros join the number only once a nonzero digit follows them. Each adds a
        // decimal and a factor of ten, and both are checked.
        for (; zerosPending > 0; --zerosPending) {
            if (++scale > kDecimalMaxScale || magnitude > kDecimalMaxMagnitude / 10) return std::nullopt;
            magnitude *= 10;
        }
        // Digits before the point leave the scale alone; each digit after it adds one.
        if (point && ++scale > kDecimalMaxScale) return std::nullopt;
        // Checks magnitude · 10 + digit ≤ max before multiplying, so the check itself cannot
        // overflow. For "1.500" the two trailing zeros are never added, giving 15 at scale 1.
        if (magnitude > (kDecimalMaxMagnitude - (c - u'0')) / 10) return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
    }
    // Empty text, a sign alone and a lone "." have no digits.
    if (digits == 0) return std::nullopt;
    return Decimal::of(magnitude, scale, negative);
}

char* writeDecimalText(char* out, Decimal number) {
    // Zero is handled first, so a zero with the negative flag is still written "0".
    if (number.isZero()) {
        *out = '0';
        return out + 1;
    }
    std::array<char, 40> digits;
    char* const end = digits.data() + digits.size();
    const char* first = writeDigitsBackwards(end, number.magnitude());
    int scale = number.scale;
    const char* last = end;
    // Trailing zeros inside the scale are skipped, so 1.50 (150, scale 2) is written "1.5".
    while (scale > 0 && last[-1] == '0') {
        --last;
        --scale;
    }
    if (number.negative) *out++ = '-';
    const int count = int(last - first);
    if (scale == 0) return std::copy(first, last, out);
    // All the digits are decimals, so leading zeros are written: magnitude 5 at scale 3 is
    // "0.005".
    if (count <= scale) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, scale - count, '0');
        return std::copy(first, last, out);
    }
    out = std::copy(first, last - scale, out);
    *out++ = '.';
    return std::copy(last - scale, last, out);
}

void appendDecimalText(QString& out, Decimal number) {
    std::array<char, kDecimalTextMax> buffer;
    const char* end = writeDecimalText(buffer.data(), number);
    out.append(QLatin1StringView(buffer.data(), end - buffer.data()));
}

QString decimalText(Decimal number) {
    QString out;
    appendDecimalText(out, number);
    return out;
}

// Both numbers go through one total, so the exact sum is rounded only once.
std::optional<Decimal> decimalSum(Decimal a, Decimal b) {
    DecimalTotal total;
    total.add(a);
    total.add(b);
    return total.total();
}

// Each fraction is below 10^28, so their sum is below 2·10^28 and one carry is enough.
void DecimalTotal::add(Decimal number) {
    const Split s = split(number);
    whole_ += s.whole;
    fraction_ += s.fraction;
    if (fraction_ >= kUnit) {
        fraction_ -= kUnit;
        ++whole_;
    }
    ++count_;
}

std::optional<Decimal> DecimalTotal::total() const { return joined(Split{whole_, fraction_}); }

// Example: the total -1.25 is held as -2 and 0.75 and is turned back into magnitude 1.25. Divided
// by 2, the whole part is 0 and rest is 1.25·10^28, so part is 0.625·10^28 and the mean is -0.625.
std::optional<Decimal> DecimalTotal::mean() const {
    if (count_ == 0) return std::nullopt;
    // The magnitude's whole part and fraction, divided by the count; the fraction's last
    // decimal rounded, halves to the even neighbour.
    const bool negative = whole_ < 0;
    u128 whole = u128(whole_), fraction = fraction_;
    if (negative) {
        // The same sign-and-magnitude rewrite that joined does.
        whole = fraction_ == 0 ? u128(-whole_) : u128(-(whole_ + 1));
        fraction = fraction_ == 0 ? 0 : kUnit - fraction_;
    }
    const u128 n = u128(count_);
    const u128 quotient = whole / n;
    // The whole part's remainder, carried into the fraction, divides together with it, so the
    // fraction's quotient is exact up to its last decimal.
    const u128 rest = (whole % n) * kUnit + fraction;
    u128 part = rest / n;
    const u128 remainder = rest % n;
    if (remainder * 2 > n || (remainder * 2 == n && part % 2 != 0)) ++part;
    // Rounding the 28th decimal up can reach a full unit, which is carried into the whole part.
    if (part == kUnit) return fitted(negative, quotient + 1, 0);
    return fitted(negative, quotient, part);
}

}  // namespace tolvik
