// Typed values read from the JSON of a description.

#include "json_values.h"

#include <nlohmann/json.hpp>

#include <QDate>

#include <charconv>
#include <cmath>

namespace mkmdb {

namespace {

tolvik::Error invalid(const std::string& message)
{
    return tolvik::Error{0, QString::fromStdString(message)};
}

// Reads exactly `digits` characters as a decimal int and advances `at` past them. It fails if
// fewer characters remain or any of them is not part of the number, so "2x" is refused for two
// digits.
bool readNumber(std::string_view text, size_t& at, size_t digits, int& out)
{
    if (at + digits > text.size())
        return false;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + digits, out);
    if (error != std::errc() || end != text.data() + at + digits)
        return false;
    at += digits;
    return true;
}

// Consumes one expected separator character, or fails without moving.
bool expect(std::string_view text, size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

}  // namespace

// The date part is required. A time, if present, follows a space or "T", needs hours and minutes,
// and may add seconds. Anything left over is refused, and the final check rejects impossible days
// and times before conversion.
std::optional<DateTime> parseDateTime(std::string_view text)
{
    size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readNumber(text, at, 4, year) || !expect(text, at, '-') || !readNumber(text, at, 2, month) ||
        !expect(text, at, '-') || !readNumber(text, at, 2, day))
        return std::nullopt;
    if (at < text.size()) {
        if (text[at] != ' ' && text[at] != 'T')
            return std::nullopt;
        ++at;
        if (!readNumber(text, at, 2, hour) || !expect(text, at, ':') ||
            !readNumber(text, at, 2, minute))
            return std::nullopt;
        // Seconds stay 0 when the text ends after the minutes.
        if (at < text.size() && (!expect(text, at, ':') || !readNumber(text, at, 2, second)))
            return std::nullopt;
        if (at != text.size())
            return std::nullopt;
    }
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return dateTime(year, month, day, hour, minute, second);
}

// Builds the amount in ten-thousandths from the digits before and after the point. For example,
// "-12.5" gives whole 12 and fraction "5" padded to 5000, so 125000, negated to -125000. An empty
// whole part, more than four decimals or a bare trailing point are refused.
std::optional<Currency> parseCurrency(std::string_view text)
{
    bool negative = false;
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    const size_t point = text.find('.', at);
    const std::string_view whole = text.substr(at, point == std::string_view::npos ? text.size() - at : point - at);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || fraction.size() > 4 || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    int64_t units = 0;
    // The limit keeps units * 10000 + parts within int64.
    if (auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), units);
        error != std::errc() || end != whole.data() + whole.size() || units > INT64_MAX / 10000)
        return std::nullopt;
    int64_t parts = 0;
    // Missing decimal places count as zeros, so "1.2" gives parts 2000.
    for (size_t i = 0; i < 4; ++i) {
        const char c = i < fraction.size() ? fraction[i] : '0';
        if (c < '0' || c > '9')
            return std::nullopt;
        parts = parts * 10 + (c - '0');
    }
    const int64_t scaled = units * 10000 + parts;
    return Currency{negative ? -scaled : scaled};
}

// Two hex digits per byte, either case, so "ff" gives 255. An odd length or a non-hex character
// gives no value, and empty text gives empty bytes.
std::optional<Bytes> parseHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t b = 0;
        if (auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
            error != std::errc() || end != text.data() + i + 2)
            return std::nullopt;
        out.push_back(b);
    }
    return out;
}

namespace {

// The value, or an empty optional when `json` does not hold one of the column's kind.
std::optional<Value> typedValue(const nlohmann::json& json, TypeCode type)
{
    switch (type) {
    case dbBoolean:
        if (json.is_boolean())
            return json.get<bool>();
        break;
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt:
        if (json.is_number_integer())
            return json.get<int64_t>();
        break;
    case dbDecimal:
        if (json.is_number_integer())
            return json.get<int64_t>();
        if (json.is_string())
            return json.get<std::string>();
        break;
    case dbCurrency:
        // Integers are checked before is_number so they stay exact int64 values instead of
        // becoming doubles.
        if (json.is_number_integer())
            return json.get<int64_t>();
        if (json.is_number())
            return json.get<double>();
        if (json.is_string()) {
            if (auto amount = parseCurrency(json.get<std::string>()))
                return *amount;
        }
        break;
    case dbSingle:
    case dbDouble:
        if (json.is_number())
            return json.get<double>();
        break;
    case dbDate:
        if (json.is_string()) {
            if (auto date = parseDateTime(json.get<std::string>()))
                return *date;
        }
        break;
    case dbText:
    case dbMemo:
        if (json.is_string())
            return json.get<std::string>();
        break;
    case dbBinary:
    case dbLongBinary:
        // Binary values are written as an object holding a hex string, since plain JSON strings
        // are taken as text.
        if (json.is_object() && json.contains("hex") && json.at("hex").is_string()) {
            if (auto bytes = parseHex(json.at("hex").get<std::string>()))
                return *bytes;
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Gives the message valueFromJson returns when typedValue finds nothing. The cases follow
// typedValue's.
const char* expectedForm(TypeCode type)
{
    switch (type) {
    case dbBoolean: return "a Yes/No value is true or false";
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt: return "the value is not an integer";
    case dbDecimal: return "a Decimal value is an integer or a decimal text (\"-12.345\")";
    case dbCurrency: return "a Currency value is a number or a decimal text with up to 4 places";
    case dbSingle:
    case dbDouble: return "the value is not a number";
    case dbDate: return "a date is written \"yyyy-mm-dd\" or \"yyyy-mm-dd hh:mm:ss\"";
    case dbText:
    case dbMemo: return "the value is not a text";
    case dbBinary:
    case dbLongBinary: return "bytes are written {\"hex\": \"0a1b...\"}";
    default: return "unknown type (the types are 1 to 12, 16 and 20)";
    }
}

}  // namespace

tolvik::Result<Value> valueFromJson(const nlohmann::json& json, TypeCode type)
{
    // JSON null becomes Null for every type, before the type is looked at.
    if (json.is_null())
        return Value(null);
    std::optional<Value> value = typedValue(json, type);
    if (!value)
        return invalid(expectedForm(type));
    return std::move(*value);
}

}  // namespace mkmdb
