// What a CSV value becomes in a cell: a number, a date, text, or nothing.
#include "cell_value.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace tolvik::xlbridge {

namespace {

constexpr int kSignificantDigits = 15;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1 to maxDigits digits at at; nothing when there are none or too many.
std::optional<int> digitsAt(std::string_view text, size_t& at, size_t maxDigits) {
    const size_t start = at;
    int value = 0;
    while (at < text.size() && isDigit(text[at]) && at - start < maxDigits) value = value * 10 + (text[at++] - '0');
    if (at == start || (at < text.size() && isDigit(text[at]))) return std::nullopt;
    return value;
}

bool skip(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// "H:mm:ss" at at, as a fraction of a day.
std::optional<double> timeAt(std::string_view text, size_t& at) {
    const auto hour = digitsAt(text, at, 2);
    if (!hour || !skip(text, at, ':')) return std::nullopt;
    const auto minute = digitsAt(text, at, 2);
    if (!minute || !skip(text, at, ':')) return std::nullopt;
    const auto second = digitsAt(text, at, 2);
    if (!second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return (*hour * 3600 + *minute * 60 + *second) / 86400.0;
}

// "yyyy/MM/dd" at at, as the spreadsheet's day number. Its calendar counts a 29 February
// 1900 that never was, so days before March 1900 are one lower; before 1900 it has none.
std::optional<double> dayAt(std::string_view text, size_t& at) {
    using namespace std::chrono;
    const auto y = digitsAt(text, at, 4);
    if (!y || !skip(text, at, '/')) return std::nullopt;
    const auto m = digitsAt(text, at, 2);
    if (!m || !skip(text, at, '/')) return std::nullopt;
    const auto d = digitsAt(text, at, 2);
    if (!d) return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    if (!date.ok() || date < 1900y / January / 1) return std::nullopt;
    const int days = (sys_days(date) - sys_days(1899y / December / 30)).count();
    return date < 1900y / March / 1 ? days - 1 : days;
}

std::optional<DateCell> dateOf(std::string_view text) {
    size_t at = 0;
    if (text.find('/') == std::string_view::npos) {
        const auto time = timeAt(text, at);
        if (!time || at != text.size()) return std::nullopt;
        return DateCell{*time, DateKind::Time};
    }
    const auto day = dayAt(text, at);
    if (!day) return std::nullopt;
    if (at == text.size()) return DateCell{*day, DateKind::Date};
    if (!skip(text, at, ' ')) return std::nullopt;
    const auto time = timeAt(text, at);
    if (!time || at != text.size()) return std::nullopt;
    return DateCell{*day + *time, DateKind::DateTime};
}

// An optional minus, a whole part without a leading zero, an optional fraction and an
// optional exponent, with at most 15 digits before the exponent.
bool isPlainNumber(std::string_view text) {
    size_t at = 0;
    skip(text, at, '-');
    int digits = 0;
    const size_t whole = at;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    if (at == whole || (text[whole] == '0' && at - whole > 1)) return false;
    if (skip(text, at, '.')) {
        const size_t fraction = at;
        while (at < text.size() && isDigit(text[at])) ++at, ++digits;
        if (at == fraction) return false;
    }
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (!skip(text, at, '+')) skip(text, at, '-');
        const size_t exponent = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        if (at == exponent) return false;
    }
    if (at != text.size() || digits > kSignificantDigits) return false;
    double value;
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc{};
}

// The text cut to what a cell holds: characters outside the basic plane count twice, as the
// spreadsheet counts them.
TextCell textCellOf(std::string_view text) {
    int units = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
        if (units > kCellTextLimit) return TextCell{text.substr(0, at), true};
    }
    return TextCell{text};
}

}  // namespace

CellValue cellValueOf(const CsvField& field) {
    const std::string_view text = field.text;
    if (text.empty()) return EmptyCell{};
    if (isDigit(text.front())) {
        if (const auto date = dateOf(text)) return *date;
    }
    if (!field.quoted && isPlainNumber(text)) return NumberCell{text};
    return textCellOf(text);
}

}  // namespace tolvik::xlbridge
