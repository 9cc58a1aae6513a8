// Generated rows from seeded recipes.

#include "row_generator.h"

#include "format/text.h"
#include "json_values.h"

#include <nlohmann/json.hpp>

#include <QDate>

#include <charconv>
#include <cmath>
#include <memory>

namespace mkmdb {

namespace {

using nlohmann::json;

tolvik::Error invalid(const std::string& message)
{
    return tolvik::Error{0, QString::fromStdString(message)};
}

// splitmix64: small, fast and the same on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        // One splitmix64 step: advance the state by a fixed odd constant, then mix the result, so
        // equal seeds always give equal sequences.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Takes the top 53 bits scaled by 2^-53, giving a double in [0, 1).
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // Both ends are inclusive: between(1, 6) has span 6 and gives 1 + next() % 6. The span wraps
    // to 0 only for the whole int64 range, where the raw draw is used.
    int64_t between(int64_t low, int64_t high)
    {
        const uint64_t span = uint64_t(high - low) + 1;
        return span == 0 ? int64_t(next()) : low + int64_t(next() % span);
    }

private:
    uint64_t state_;
};

// Describes how one column's values are made. parseColumnRecipe fills it and randomValue reads it
// once per row.
struct ColumnRecipe {
    TypeCode type = dbText;
    double nulls = 0;
    // When set, row i gets this number plus i.
    std::optional<int64_t> sequence;
    std::vector<Value> values;  // one value: constant; several: picked at random
    // The range for numbers, in whole units for Currency and in days as DateTime counts them for
    // dates.
    double low = 0;
    double high = 0;
    // An inclusive length range, in characters for text and in bytes for binary.
    int64_t lengthLow = 1;
    int64_t lengthHigh = 1;
    std::u32string alphabet;
    int scale = 0;  // Decimal: digits after the point
};

// Splits UTF-8 into code points by way of UTF-16, joining surrogate pairs: 0xD83D 0xDE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Text that toUtf16 refuses gives an empty result.
std::u32string codePoints(const std::string& utf8)
{
    const auto utf16 = format::toUtf16(utf8).value_or(u"");
    std::u32string out;
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

// Encodes one code point as UTF-8 by its range, so 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Defaults: a range and a length that every value of the type can hold.
void setDefaults(ColumnRecipe& s, const Column& column)
{
    switch (s.type) {
    case dbByte: s.high = 255; break;
    case dbInteger: s.low = -32768; s.high = 32767; break;
    case dbLong: s.low = -1000000; s.high = 1000000; break;
    case dbBigInt: s.low = -1e15; s.high = 1e15; break;
    case dbDecimal:
        s.low = -1000000;
        s.high = 1000000;
        s.scale = column.scale;
        break;
    case dbCurrency: s.low = -100000; s.high = 100000; break;
    case dbSingle:
    case dbDouble: s.low = -1000; s.high = 1000; break;
    case dbDate:
        s.low = dateTime(2000, 1, 1).days;
        s.high = dateTime(2030, 12, 31).days;
        break;
    default: break;
    }
    // A size of 0 means 255, as Column documents.
    const int size = column.size > 0 ? column.size : 255;
    s.lengthLow = 1;
    // Text and Binary values stay within the column size and at most 20 long. Other types, such as
    // Memo, go up to 200.
    s.lengthHigh = s.type == dbText || s.type == dbBinary ? std::min(size, 20) : 200;
    s.alphabet = codePoints("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

// "today", "today-730", "today+7": a day counted from the day the rows are made, so that a
// sample database always holds recent dates.
std::optional<double> relativeDay(std::string_view text)
{
    constexpr std::string_view kToday = "today";
    if (text.substr(0, kToday.size()) != kToday)
        return std::nullopt;
    text.remove_prefix(kToday.size());
    // An offset needs a sign. "today" alone is offset 0 and "today-730" gives -730, while "today7"
    // and "today+" are refused.
    int offset = 0;
    if (!text.empty()) {
        const bool minus = text.front() == '-';
        if (!minus && text.front() != '+')
            return std::nullopt;
        text.remove_prefix(1);
        if (auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), offset);
            error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        offset = minus ? -offset : offset;
    }
    // Counted from the current local date, so the same recipe gives different dates on different
    // days.
    const QDate day = QDate::currentDate().addDays(offset);
    return dateTime(day.year(), day.month(), day.day()).days;
}

tolvik::Result<double> rangeEnd(const json& j, TypeCode type)
{
    // Date ends may be absolute text or relative to today. Numbers are taken as they are for any
    // type, with dates then given in days.
    if (type == dbDate && j.is_string()) {
        if (auto d = parseDateTime(j.get<std::string>()))
            return d->days;
        if (auto d = relativeDay(j.get<std::string>()))
            return *d;
    } else if (j.is_number()) {
        return j.get<double>();
    }
    return invalid("\"min\" and \"max\" must be numbers (dates: \"yyyy-mm-dd\" or \"today-N\")");
}

// Starts from the type's defaults and lets each key present override them, and a null recipe keeps
// the defaults. Keys are checked in a fixed order, and the first bad one is reported.
tolvik::Result<ColumnRecipe> parseColumnRecipe(const json& j, const Column& column)
{
    ColumnRecipe s;
    s.type = column.type;
    setDefaults(s, column);
    if (j.is_null())
        return s;
    if (!j.is_object())
        return invalid("a column's recipe is an object");
    if (j.contains("nulls")) {
        if (!j.at("nulls").is_number() || j.at("nulls").get<double>() < 0 ||
            j.at("nulls").get<double>() > 1)
            return invalid("\"nulls\" is a share between 0 and 1");
        s.nulls = j.at("nulls").get<double>();
        if (s.nulls > 0 && column.type == dbBoolean)
            return invalid("a Yes/No field cannot hold Null");
    }
    if (j.contains("sequence")) {
        if (!j.at("sequence").is_number_integer())
            return invalid("\"sequence\" is the first number");
        s.sequence = j.at("sequence").get<int64_t>();
    }
    // "value" and "values" both add to the same list, so giving both makes the single value one of
    // the random choices.
    if (j.contains("value")) {
        auto v = valueFromJson(j.at("value"), column.type);
        if (!v)
            return v.error();
        s.values.push_back(*v);
    }
    if (j.contains("values")) {
        if (!j.at("values").is_array() || j.at("values").empty())
            return invalid("\"values\" is a list of values");
        for (const json& item : j.at("values")) {
            auto v = valueFromJson(item, column.type);
            if (!v)
                return v.error();
            s.values.push_back(*v);
        }
    }
    // The range is replaced only as a pair, and min may equal max.
    if (j.contains("min") || j.contains("max")) {
        if (!j.contains("min") || !j.contains("max"))
            return invalid("give both \"min\" and \"max\"");
        auto low = rangeEnd(j.at("min"), column.type);
        auto high = rangeEnd(j.at("max"), column.type);
        if (!low)
            return low.error();
        if (!high)
            return high.error();
        if (*low > *high)
            return invalid("\"min\" is larger than \"max\"");
        s.low = *low;
        s.high = *high;
    }
    if (j.contains("length")) {
        const json& l = j.at("length");
        if (l.is_number_integer()) {
            s.lengthLow = s.lengthHigh = l.get<int64_t>();
        } else if (l.is_array() && l.size() == 2 && l[0].is_number_integer() &&
                   l[1].is_number_integer()) {
            s.lengthLow = l[0].get<int64_t>();
            s.lengthHigh = l[1].get<int64_t>();
        } else {
            return invalid("\"length\" is a number or [shortest, longest]");
        }
        if (s.lengthLow < 0 || s.lengthLow > s.lengthHigh)
            return invalid("\"length\" is not a valid range");
    }
    if (j.contains("alphabet")) {
        if (!j.at("alphabet").is_string() || j.at("alphabet").get<std::string>().empty())
            return invalid("\"alphabet\" is a text of the characters to use");
        s.alphabet = codePoints(j.at("alphabet").get<std::string>());
    }
    return s;
}

Value randomValue(const ColumnRecipe& s, Random& random, uint64_t index)
{
    // The checks run in order: Null share, listed values, sequence, then a random value of the
    // type. The Null draw uses the column's stream only when nulls is above 0.
    if (s.nulls > 0 && random.unit() < s.nulls)
        return null;
    if (s.values.size() == 1)
        return s.values.front();
    if (!s.values.empty())
        return s.values[size_t(random.next() % s.values.size())];
    // A sequence starting at 100 gives 105 for row index 5, and random is not advanced.
    if (s.sequence)
        return *s.sequence + int64_t(index);
    switch (s.type) {
    case dbBoolean:
        return (random.next() & 1) != 0;
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt:
        return random.between(int64_t(s.low), int64_t(s.high));
    case dbDecimal: {
        // A whole part in the range and every decimal the scale allows.
        std::string text = std::to_string(random.between(int64_t(s.low), int64_t(s.high)));
        // After a whole part drawn from the range, adds scale random digits, so whole part -3 with
        // scale 2 gives text such as "-3.47".
        if (s.scale > 0) {
            text += '.';
            for (int i = 0; i < s.scale; ++i)
                text += char('0' + random.next() % 10);
        }
        return text;
    }
    case dbCurrency:
        // The range is in whole units, so scaling to ten-thousandths before drawing lets any
        // fraction occur: a range of 0 to 1 draws among 0..10000.
        return Currency{random.between(int64_t(s.low * 10000), int64_t(s.high * 10000))};
    case dbSingle:
    case dbDouble:
        return s.low + (s.high - s.low) * random.unit();
    case dbDate: {
        // Draws a whole second in the range, then splits it into days and a time-of-day fraction
        // with floor division. For example, -1 second gives day -1 and fraction 86399/86400, which
        // keeps the fraction non-negative.
        const auto seconds = random.between(int64_t(std::floor(s.low * 86400)),
                                            int64_t(std::floor(s.high * 86400)));
        const int64_t day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
        return DateTime{double(day) + double(seconds - day * 86400) / 86400.0};
    }
    case dbText:
    case dbMemo: {
        std::string text;
        // The length counts code points, so a multi-byte alphabet gives longer UTF-8 text.
        const int64_t length = random.between(s.lengthLow, s.lengthHigh);
        for (int64_t i = 0; i < length; ++i)
            appendUtf8(text, s.alphabet[size_t(random.next() % s.alphabet.size())]);
        return text;
    }
    default: {
        // For Binary and OLE object columns, gives random bytes, each the low byte of one draw.
        Bytes bytes(size_t(random.between(s.lengthLow, s.lengthHigh)));
        for (auto& b : bytes)
            b = uint8_t(random.next());
        return bytes;
    }
    }
}

}  // namespace

// Checks the recipe's shape and every column name, parses one recipe per column, and returns a
// generator that fills rows from them.
tolvik::Result<GeneratedRows> makeRowGenerator(const json& recipe,
                                               const std::vector<Column>& columns)
{
    if (!recipe.is_object() || !recipe.contains("rows") || !recipe.at("rows").is_number_unsigned())
        return invalid("\"rows\" (the number of rows) is missing");
    // A missing or non-unsigned seed falls back to 1.
    const uint64_t seed = recipe.contains("seed") && recipe.at("seed").is_number_unsigned()
                              ? recipe.at("seed").get<uint64_t>()
                              : 1;
    // Used when "columns" is absent, so every column then gets default values.
    const json noColumns = json::object();
    const json& named = recipe.contains("columns") ? recipe.at("columns") : noColumns;
    if (!named.is_object())
        return invalid("\"columns\" maps column names to what to put in them");
    // Rejects names that match no column. Columns left out get the default recipe.
    for (const auto& [name, value] : named.items()) {
        const bool known = std::any_of(columns.begin(), columns.end(),
                                       [&](const Column& c) { return c.name == name; });
        if (!known)
            return invalid("there is no column \"" + name + "\"");
    }
    struct State {
        std::vector<ColumnRecipe> recipes;
        std::vector<Random> randoms;
    };
    // Shared, so copies of the generator use the same recipes and random streams. Those streams
    // advance with each call, so rows match the seed only when they are asked for once, in index
    // order.
    auto state = std::make_shared<State>();
    for (size_t i = 0; i < columns.size(); ++i) {
        auto s = parseColumnRecipe(named.contains(columns[i].name) ? named.at(columns[i].name)
                                                                 : json(),
                                 columns[i]);
        if (!s)
            return invalid("column \"" + columns[i].name + "\": " + s.error().message.toStdString());
        state->recipes.push_back(std::move(*s));
        // Each column has its own stream from the seed and its position, so changing one column's
        // recipe leaves the values of the others unchanged.
        state->randoms.emplace_back(seed * 0x100000001B3ull + i);
    }
    GeneratedRows rows;
    rows.rowCount = recipe.at("rows").get<uint64_t>();
    rows.generator = [state](uint64_t index, Row& row) {
        // Fills row.size() entries, so the row must already be sized to the column count.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = randomValue(state->recipes[i], state->randoms[i], index);
    };
    return rows;
}

}  // namespace mkmdb
