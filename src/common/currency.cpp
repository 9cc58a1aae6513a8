// Currency amounts: exact arithmetic in ten-thousandths, text in and out, the 128-bit total.
#include "common/currency.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace tolvik {

namespace {

// The int64_t range in 128 bits, so that sums and products can be compared before they are
// narrowed.
constexpr __int128 kLowest = std::numeric_limits<int64_t>::min();
constexpr __int128 kHighest = std::numeric_limits<int64_t>::max();

// Every arithmetic result passes through here; anything outside int64_t becomes no value instead
// of wrapping.
std::optional<Currency> fitting(__int128 scaled) {
    if (scaled < kLowest || scaled > kHighest) return std::nullopt;
    return Currency{int64_t(scaled)};
}

}  // namespace

double toDouble(Currency amount) {
    // The whole and fractional parts are converted apart: 12345 ten-thousandths gives 1 + 0.2345.
    return double(amount.scaled / kCurrencyScale) + double(amount.scaled % kCurrencyScale) / double(kCurrencyScale);
}

std::optional<Currency> currencyFromDouble(double number) {
    // nearbyint uses the current rounding mode, round-half-to-even by default; a NaN fails the
    // range test below.
    const double scaled = std::nearbyint(number * double(kCurrencyScale));
    // 2^63 is the first double beyond the type; every double below it converts exactly.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return std::nullopt;
    return Currency{int64_t(scaled)};
}

// Accepts an optional sign, digits, at most one point and at most four decimals: "12.5" builds
// 125, then is padded to 125000.
std::optional<Currency> exactCurrency(QStringView text) {
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    __int128 scaled = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9' || (point && ++decimals > 4)) return std::nullopt;
        scaled = scaled * 10 + (c - u'0');
        // The limit allows one above the int64_t maximum, so that the most negative amount can
        // still be parsed.
        if (scaled > kHighest + 1) return std::nullopt;
        ++digits;
    }
    // Rejects a sign or a point with no digits, such as "-" or ".".
    if (digits == 0) return std::nullopt;
    for (; decimals < 4; ++decimals) scaled *= 10;
    return fitting(negative ? -scaled : scaled);
}

char* writeCurrencyText(char* c, Currency amount) {
    const bool negative = amount.scaled < 0;
    // Through unsigned so that the most negative amount has a magnitude too.
    const uint64_t magnitude = negative ? 0 - uint64_t(amount.scaled) : uint64_t(amount.scaled);
    if (negative) *c++ = '-';
    c = std::to_chars(c, c + 20, magnitude / kCurrencyScale).ptr;
    uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction != 0) {
        int places = 4;
        // Trailing zeros of the fraction are dropped: 12500 is written as "1.25", and 10000 as
        // "1".
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        *c++ = '.';
        // The fraction's digits are filled from right to left into their places.
        for (int i = places - 1; i >= 0; --i) {
            c[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        c += places;
    }
    return c;
}

void appendCurrencyText(QString& out, Currency amount) {
    std::array<char, kCurrencyTextMax> buffer;
    const char* end = writeCurrencyText(buffer.data(), amount);
    out.append(QLatin1StringView(buffer.data(), end - buffer.data()));
}

QString currencyText(Currency amount) {
    QString out;
    appendCurrencyText(out, amount);
    return out;
}

std::optional<Currency> currencyProduct(Currency a, Currency b) {
    // The product of two scaled values carries the scale twice, so it is divided by the scale
    // once, with halves rounded away from zero: 0.0001 × 0.5 is 1 × 5000, which gives 0.0001.
    const __int128 product = __int128(a.scaled) * b.scaled;
    const __int128 half = kCurrencyScale / 2;
    return fitting((product + (product < 0 ? -half : half)) / kCurrencyScale);
}

Currency currencyQuotient(Currency amount, int64_t count) {
    int64_t quotient = amount.scaled / count;
    const int64_t rest = amount.scaled % count;
    // Twice the rest against the count, in 128 bits: halves go to the even neighbour.
    const __int128 twice = __int128(rest < 0 ? -rest : rest) * 2, whole = count < 0 ? -__int128(count) : count;
    // Ties go to the even neighbour: 7/2 is 3 with remainder 1, and twice the remainder equals the
    // count, so 3 becomes 4, while 5/2 stays 2.
    if (twice > whole || (twice == whole && quotient % 2 != 0)) quotient += (rest < 0) != (count < 0) ? -1 : 1;
    return Currency{quotient};
}

std::optional<Currency> currencySum(Currency a, Currency b) { return fitting(__int128(a.scaled) + b.scaled); }

std::optional<Currency> currencyDifference(Currency a, Currency b) { return fitting(__int128(a.scaled) - b.scaled); }

void CurrencyTotal::add(Currency amount) {
    // The running total is unbounded in int64_t terms, so it may go past int64_t and come back
    // before total() is read.
    total_ += amount.scaled;
    any_ = true;
}

// No value when the final total does not fit in int64_t.
std::optional<Currency> CurrencyTotal::total() const { return fitting(total_); }

}  // namespace tolvik
