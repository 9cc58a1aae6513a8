// Reading numbers from text and rounding them to the integer sizes.

#include "number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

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
    // printf's %G rule is exactly the general form; to_chars gives it without the locale.
    const auto done = std::to_chars(out, out + kNumberTextMax, number, std::chars_format::general, significantDigits);
    for (char* c = out; c != done.ptr; ++c)
        if (*c == 'e') *c = 'E';
    return done.ptr;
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
