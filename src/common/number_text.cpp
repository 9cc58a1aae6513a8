// Reading numbers from text and rounding them to the integer sizes.

#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace tolvik {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

qsizetype skipBlanks(QStringView text, qsizetype i) {
    while (i < text.size() && isBlank(text[i])) ++i;
    return i;
}

qsizetype skipDigits(QStringView text, qsizetype i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

bool isSign(QStringView text, qsizetype i) {
    return i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'));
}

// Length of the decimal number that begins at from, or 0 when none does.
qsizetype numberLength(QStringView text, qsizetype from) {
    qsizetype i = from;
    if (isSign(text, i)) ++i;
    const qsizetype integerEnd = skipDigits(text, i);
    bool anyDigit = integerEnd > i;
    i = integerEnd;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        const qsizetype fractionEnd = skipDigits(text, i + 1);
        anyDigit = anyDigit || fractionEnd > i + 1;
        i = fractionEnd;
    }
    if (!anyDigit) return 0;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype exponent = i + 1;
        if (isSign(text, exponent)) ++exponent;
        const qsizetype exponentEnd = skipDigits(text, exponent);
        if (exponentEnd > exponent) i = exponentEnd;
    }
    return i - from;
}

double toDouble(QStringView number) {
    // Only ASCII digits, sign, point and exponent reach here, so the C locale's reading holds.
    return number.toString().toDouble();
}

template <class Int>
std::optional<Int> roundTo(double number) {
    const double rounded = std::nearbyint(number);  // the default rounding mode: halves to even
    if (!(rounded >= std::numeric_limits<Int>::min() && rounded <= std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(rounded);
}

// printf's %G rule is exactly the general form; to_chars gives it without the locale. Exact
// for any number, but slower than the shortest text below.
char* writeRoundedText(char* out, double number, int significantDigits) {
    const auto done = std::to_chars(out, out + kNumberTextMax, number, std::chars_format::general, significantDigits);
    for (char* c = out; c != done.ptr; ++c)
        if (*c == 'e') *c = 'E';
    return done.ptr;
}

// The significant digits of a positive number, in the text they were read from, and the power
// of ten of the first.
struct Digits {
    std::array<char, 32> text;
    const char* digit = nullptr;
    int count = 0;
    int exponent = 0;
};

// The number's digits rounded to `significantDigits` (at most 15), taken from the shortest text
// that reads back as the number. A shorter text is already the rounded one: a normal number's
// neighbours are closer to it than half a step of the 15th digit. Rounding a longer text
// rounds the number itself: no rounding boundary can lie between the two, or a text of the
// boundary's length would have been the shortest or the nearest. Only a text that ends on the
// boundary itself (its one extra digit a 5) leaves open on which side the number lies, and a
// number too small to be normal has neighbours too far apart: false then.
bool roundDigits(double number, int significantDigits, Digits& d) {
    if (number < std::numeric_limits<double>::min()) return false;
    char* const end = std::to_chars(d.text.begin(), d.text.end(), number, std::chars_format::scientific).ptr;
    // "1.2345e+07" or "5e-05": the exponent has two or three digits.
    const char* e = end[-4] == 'e' ? end - 4 : end - 5;
    char* digit = d.text.data();
    if (digit[1] == '.') {
        digit[1] = digit[0];
        ++digit;
    }
    d.digit = digit;
    d.count = int(e - digit);
    int exponent = 0;
    for (const char* c = e + 2; c != end; ++c) exponent = exponent * 10 + (*c - '0');
    d.exponent = e[1] == '-' ? -exponent : exponent;
    if (d.count > significantDigits) {
        const char next = digit[significantDigits];
        if (d.count == significantDigits + 1 && next == '5') return false;
        d.count = significantDigits;
        if (next >= '5') {
            int i = significantDigits - 1;
            while (i >= 0 && digit[i] == '9') --i;
            if (i < 0) {
                digit[0] = '1';
                d.count = 1;
                ++d.exponent;
            } else {
                ++digit[i];
                d.count = i + 1;
            }
        }
    }
    while (d.count > 1 && digit[d.count - 1] == '0') --d.count;
    return true;
}

char* writeDigits(char* out, const Digits& d, int from, int to) {
    for (int i = from; i < to; ++i) *out++ = d.digit[i];
    return out;
}

}  // namespace

double leadingNumber(QStringView text) {
    const qsizetype start = skipBlanks(text, 0);
    const qsizetype length = numberLength(text, start);
    return length == 0 ? 0.0 : toDouble(text.sliced(start, length));
}

std::optional<double> wholeNumber(QStringView text) {
    const qsizetype start = skipBlanks(text, 0);
    const qsizetype length = numberLength(text, start);
    if (length == 0 || skipBlanks(text, start + length) != text.size()) return std::nullopt;
    return toDouble(text.sliced(start, length));
}

std::optional<int16_t> roundToInt16(double number) { return roundTo<int16_t>(number); }

std::optional<int32_t> roundToInt32(double number) { return roundTo<int32_t>(number); }

char* writeNumberText(char* out, double number, int significantDigits) {
    if (number == 0 || !std::isfinite(number)) {
        *out++ = '0';
        return out;
    }
    Digits d;
    if (!roundDigits(std::fabs(number), significantDigits, d)) return writeRoundedText(out, number, significantDigits);
    if (number < 0) *out++ = '-';
    if (d.exponent < -4 || d.exponent >= significantDigits) {
        *out++ = d.digit[0];
        if (d.count > 1) {
            *out++ = '.';
            out = writeDigits(out, d, 1, d.count);
        }
        *out++ = 'E';
        *out++ = d.exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(d.exponent);
        if (magnitude < 10) *out++ = '0';
        return std::to_chars(out, out + 3, magnitude).ptr;
    }
    if (d.exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > d.exponent; --i) *out++ = '0';
        return writeDigits(out, d, 0, d.count);
    }
    const int whole = d.exponent + 1;
    out = writeDigits(out, d, 0, std::min(whole, d.count));
    for (int i = d.count; i < whole; ++i) *out++ = '0';
    if (d.count <= whole) return out;
    *out++ = '.';
    return writeDigits(out, d, whole, d.count);
}

void appendNumberText(QString& out, double number, int significantDigits) {
    std::array<char, kNumberTextMax> buffer;
    const char* end = writeNumberText(buffer.data(), number, significantDigits);
    out.append(QLatin1StringView(buffer.data(), end - buffer.data()));
}

QString numberText(double number, int significantDigits) {
    QString text;
    appendNumberText(text, number, significantDigits);
    return text;
}

}  // namespace tolvik
