// Encoding a row's values into the stored row format.

#include "format/row_encoder.h"

#include "format/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mkmdb::format {

namespace {

// Indexed by the alternative index of Value's variant, so the order of these names must follow the
// order of its alternatives.
const char* kindName(const Value& value)
{
    static constexpr const char* kNames[] = {"Null",  "a Yes/No value", "an integer",
                                             "a number", "text", "bytes", "a Currency amount",
                                             "a date"};
    return kNames[value.variant().index()];
}

tolvik::Error fieldError(const ColumnLayout& col, const std::string& message)
{
    return tolvik::Error{0, QString::fromStdString("column \"" + col.name + "\": " + message)};
}

tolvik::Error kindError(const ColumnLayout& col, const Value& value)
{
    return fieldError(col, std::string(kindName(value)) + " does not fit a " + typeName(col.type) +
                               " field");
}

// Only an int64_t counts here; a double such as 3.0 is refused for integer and Decimal columns
// rather than converted.
std::optional<int64_t> integerOf(const Value& value)
{
    if (const auto* i = std::get_if<int64_t>(&value.variant()))
        return *i;
    return std::nullopt;
}

// Integers are converted to double, so Single, Double and Date columns also accept JSON integers.
std::optional<double> numberOf(const Value& value)
{
    if (const auto* d = std::get_if<double>(&value.variant()))
        return *d;
    if (const auto* i = std::get_if<int64_t>(&value.variant()))
        return double(*i);
    return std::nullopt;
}

tolvik::Result<void> encodeInteger(const ColumnLayout& col, const Value& value, int64_t low,
                                   int64_t high, uint8_t* out)
{
    const auto i = integerOf(value);
    if (!i)
        return kindError(col, value);
    if (*i < low || *i > high)
        return fieldError(col, std::to_string(*i) + " is outside the range of a " +
                                   typeName(col.type) + " field (" + std::to_string(low) + " to " +
                                   std::to_string(high) + ")");
    // After the range check, the low col.length bytes of the two's-complement value are stored
    // little-endian. With col.length 2, -2 gives FE FF.
    const auto bits = uint64_t(*i);
    for (uint16_t k = 0; k < col.length; ++k)
        out[k] = uint8_t(bits >> (8 * k));
    return {};
}

// A Decimal is a sign byte (0x80 for a negative number) and the number times 10^scale as a
// 128-bit magnitude in four little-endian 32-bit words, the most significant first.
tolvik::Result<void> encodeDecimal(const ColumnLayout& col, const Value& value, uint8_t* out)
{
    // An integer is turned into its decimal text so that both kinds of input go through the same
    // string parsing.
    std::string digits;
    if (const auto i = integerOf(value))
        digits = std::to_string(*i);
    else if (const auto* text = std::get_if<std::string>(&value.variant()))
        digits = *text;
    else
        return kindError(col, value);
    const std::string numeral = digits;
    // A leading sign is removed and remembered. "-0.50" becomes negative, with whole "0" and
    // fraction "50".
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative || (!digits.empty() && digits[0] == '+'))
        digits.erase(0, 1);
    const size_t point = digits.find('.');
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    std::string whole = digits.substr(0, point);
    // Trailing zeros beyond the scale are dropped before the scale check, so "1.500" still fits a
    // scale-1 field. Zeros within the scale are kept, since the value is padded to the full scale
    // anyway.
    while (!fraction.empty() && fraction.back() == '0' && int(fraction.size()) > col.scale)
        fraction.pop_back();
    const auto isDigits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A lone sign, an empty string or "." leave both parts empty. "5." and ".5" are accepted.
    if (whole.empty() && fraction.empty())
        return fieldError(col, "\"" + numeral + "\" is not a decimal number");
    if (!isDigits(whole) || !isDigits(fraction))
        return fieldError(col, "\"" + numeral + "\" is not a decimal number");
    if (int(fraction.size()) > col.scale)
        return fieldError(col, numeral + " has more decimals than the field's scale " + std::to_string(col.scale));
    // The value becomes an integer string: "12.3" in a scale-2 field gives "1230". Leading zeros
    // count only against the precision check, so "0.05" at scale 2 is "005" and uses one digit.
    const std::string scaled = whole + fraction + std::string(size_t(col.scale) - fraction.size(), '0');
    const size_t first = std::min(scaled.find_first_not_of('0'), scaled.size());
    if (int(scaled.size() - first) > col.precision)
        return fieldError(col, numeral + " has more digits than the field's precision " + std::to_string(col.precision));
    // The magnitude is built one digit at a time in unsigned 128-bit arithmetic, a GCC/Clang
    // extension.
    unsigned __int128 magnitude = 0;
    for (char c : scaled)
        magnitude = magnitude * 10 + unsigned(c - '0');
    // Zero never gets the negative mark, so "-0.00" encodes exactly like "0".
    out[0] = negative && magnitude != 0 ? 0x80 : 0x00;
    // Word 0 takes bits 96–127 and word 3 takes bits 0–31. For example, 1230 is stored as the
    // words 0, 0, 0, 1230.
    for (int word = 0; word < 4; ++word)
        put32(out + 1 + 4 * word, uint32_t(magnitude >> (32 * (3 - word))));
    return {};
}

tolvik::Result<void> encodeFixed(const ColumnLayout& col, const Value& value, uint8_t* out)
{
    switch (col.type) {
    case dbByte:
        return encodeInteger(col, value, 0, 255, out);
    case dbInteger:
        return encodeInteger(col, value, INT16_MIN, INT16_MAX, out);
    case dbLong:
        return encodeInteger(col, value, INT32_MIN, INT32_MAX, out);
    case dbBigInt:
        return encodeInteger(col, value, INT64_MIN, INT64_MAX, out);
    case dbDecimal:
        return encodeDecimal(col, value, out);
    case dbCurrency: {
        // A Currency field stores the amount times 10000 as a signed 64-bit integer. A Currency
        // value already arrives scaled.
        int64_t scaled = 0;
        if (const auto* c = std::get_if<Currency>(&value.variant())) {
            scaled = c->scaled;
        } else if (const auto* i = std::get_if<int64_t>(&value.variant())) {
            // The limits are divided before multiplying, so overflow is caught ahead of the
            // multiplication. An integer 2 becomes 20000.
            if (*i > INT64_MAX / 10000 || *i < INT64_MIN / 10000)
                return fieldError(col, std::to_string(*i) + " is too large for a Currency field");
            scaled = *i * 10000;
        } else if (const auto* d = std::get_if<double>(&value.variant())) {
            // A double is rounded to the nearest ten-thousandth: 1.23456 becomes 12346. The 9.2e18
            // bound lies below INT64_MAX (about 9.22e18), so the conversion to int64_t stays in
            // range.
            const double s = std::round(*d * 10000.0);
            if (!std::isfinite(s) || std::fabs(s) >= 9.2e18)
                return fieldError(col, std::to_string(*d) + " is too large for a Currency field");
            scaled = int64_t(s);
        } else {
            return kindError(col, value);
        }
        put64(out, uint64_t(scaled));
        return {};
    }
    case dbSingle: {
        const auto d = numberOf(value);
        if (!d)
            return kindError(col, value);
        // Only finite values beyond float's range are refused. Infinities and NaN pass through to
        // the float unchanged.
        if (std::isfinite(*d) && std::fabs(*d) > std::numeric_limits<float>::max())
            return fieldError(col, std::to_string(*d) + " is too large for a Single field");
        const auto f = float(*d);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(out, bits);
        return {};
    }
    case dbDouble:
    case dbDate: {
        std::optional<double> d = numberOf(value);
        // A DateTime is used only by a Date column, which takes its day count. A Double column
        // given a DateTime falls through to the kind error.
        if (const auto* t = std::get_if<DateTime>(&value.variant()); t && col.type == dbDate)
            d = t->days;
        if (!d)
            return kindError(col, value);
        uint64_t bits;
        std::memcpy(&bits, &*d, 8);
        put64(out, bits);
        return {};
    }
    default:
        return kindError(col, value);
    }
}

tolvik::Result<bool> booleanOf(const ColumnLayout& col, const Value& value)
{
    if (const auto* b = std::get_if<bool>(&value.variant()))
        return *b;
    // The integers 0, 1 and -1 are also accepted; 1 and -1 both mean Yes.
    if (const auto i = integerOf(value); i && (*i == 0 || *i == 1 || *i == -1))
        return *i != 0;
    // A Yes/No value exists only as its null mask bit, so there is nowhere to store Null.
    if (value.isNull())
        return fieldError(col, "a Yes/No field cannot hold Null (the format stores it as one bit)");
    return kindError(col, value);
}

}  // namespace

RowEncoder::RowEncoder(const TableLayout& layout, LongValues& longValues)
    : layout_(layout), longValues_(longValues)
{
}

tolvik::Result<void> RowEncoder::variableBytes(const ColumnLayout& col, const Value& value,
                                               ByteBuffer& out)
{
    // The buffer is reused for every value, so it is cleared first.
    out.clear();
    if (col.type == dbText || col.type == dbMemo) {
        const auto* text = std::get_if<std::string>(&value.variant());
        if (!text)
            return kindError(col, value);
        const auto utf16 = toUtf16(*text);
        if (!utf16)
            return fieldError(col, "the text is not valid UTF-8");
        // col.length counts bytes, two per UTF-16 unit, so a Text field of length 100 takes 50
        // characters. The check uses the UTF-16 length before any compression. Memo text has no
        // limit here.
        if (col.type == dbText && utf16->size() * 2 > col.length)
            return fieldError(col, "text of " + std::to_string(utf16->size()) +
                                       " characters is longer than the field size " +
                                       std::to_string(col.length / 2));
        out = encodeText(*utf16, col.compressed);
        return {};
    }
    const auto* bytes = std::get_if<Bytes>(&value.variant());
    if (!bytes)
        return kindError(col, value);
    // Only Binary columns are limited by col.length; other byte columns accept any size at this
    // point.
    if (col.type == dbBinary && bytes->size() > col.length)
        return fieldError(col, std::to_string(bytes->size()) + " bytes are more than the field size " +
                                   std::to_string(col.length));
    out.assign(bytes->begin(), bytes->end());
    return {};
}

tolvik::Result<void> RowEncoder::encode(const Row& row, ByteBuffer& out)
{
    const size_t columnCount = layout_.columns.size();
    if (row.size() != columnCount)
        return tolvik::Error{0, QString::fromStdString("the row has " + std::to_string(row.size()) +
                                                       " values for " + std::to_string(columnCount) +
                                                       " columns")};
    out.clear();
    // The row begins with the column count and then the zero-filled fixed area, so an absent fixed
    // value stays as zero bytes.
    append16(out, uint16_t(columnCount));
    out.resize(2 + size_t(layout_.fixedSize), 0);
    // The mask has one bit per column, rounded up to whole bytes (9 columns need 2). A set bit
    // means present.
    nullMask_.assign((columnCount + 7) / 8, 0);
    variables_.resize(layout_.variableCount);
    size_t variableSize = 0;
    size_t inlineSize = 0;
    for (size_t i = 0; i < columnCount; ++i) {
        const ColumnLayout& col = layout_.columns[i];
        const Value& value = row[i];
        bool present = !value.isNull();
        // For Yes/No the mask bit is the value itself, so No is stored as a clear bit, exactly as
        // a missing value would be.
        if (col.type == dbBoolean) {
            auto bit = booleanOf(col, value);
            if (!bit)
                return bit.error();
            present = *bit;
        } else if (present && col.fixed) {
            if (auto done = encodeFixed(col, value, &out[2 + size_t(col.fixedOffset)]); !done)
                return done;
        } else if (!col.fixed) {
            Variable& v = variables_[col.varIndex];
            v.present = present;
            v.bytes.clear();
            if (present) {
                if (auto done = variableBytes(col, value, v.bytes); !done)
                    return done;
            }
            // Long values are counted only by their 12-byte reference, since their data may go to
            // long value pages.
            if (!col.longValue)
                variableSize += v.bytes.size();
            else if (present)
                variableSize += LongValues::kReferenceSize;
            // inlineSize totals the long values of at most 64 bytes, which could be kept in the
            // row after their reference. An absent value adds 0.
            if (col.longValue && v.bytes.size() <= LongValues::kInlineLimit)
                inlineSize += v.bytes.size();
        }
        if (present)
            nullMask_[i / 8] |= uint8_t(1u << (i % 8));
    }
    // The variable table holds the end offset, one offset per variable column and the count, 2
    // bytes each. Three variable columns take 10 bytes.
    const size_t tableSize = layout_.variableCount > 0 ? 4 + 2 * size_t(layout_.variableCount) : 0;
    const size_t rowSize = out.size() + variableSize + tableSize + nullMask_.size();
    // The size is checked with every long value counted as its bare reference. A row refused here
    // cannot fit even with every memo moved onto pages.
    if (rowSize > kMaxRowSize)
        return tolvik::Error{0, QString::fromStdString("the row takes " + std::to_string(rowSize) +
                                                       " bytes, more than the " +
                                                       std::to_string(kMaxRowSize) +
                                                       " a page can hold")};
    // Short memos stay in the row unless that would make the row too long for its page.
    const bool keepShortValues = rowSize + inlineSize <= kMaxRowSize;

    offsets_.clear();
    for (const ColumnLayout& col : layout_.columns) {
        if (col.fixed)
            continue;
        // Every variable column gets an offset slot, measured from the row's start including the
        // 2-byte column count. An absent value adds no bytes, so its offset equals the next one
        // and its span is empty.
        offsets_.push_back(uint16_t(out.size()));
        const Variable& v = variables_[col.varIndex];
        if (!v.present)
            continue;
        if (!col.longValue) {
            out.insert(out.end(), v.bytes.begin(), v.bytes.end());
        } else if (auto stored = longValues_.store(col.longValueIndex, v.bytes, keepShortValues, out);
                   !stored) {
            return stored;
        }
    }
    if (layout_.variableCount > 0) {
        // The variable table follows the data: the end of the variable data, then the column
        // offsets from the last column to the first, then the count, each 16 bits.
        append16(out, uint16_t(out.size()));
        for (size_t k = offsets_.size(); k-- > 0;)
            append16(out, offsets_[k]);
        append16(out, layout_.variableCount);
    }
    // The null mask closes the row.
    out.insert(out.end(), nullMask_.begin(), nullMask_.end());
    return {};
}

}  // namespace mkmdb::format
