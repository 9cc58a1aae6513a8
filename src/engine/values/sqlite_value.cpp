// Comparing SQLite values and turning them into Values.

#include "sqlite_value.h"

#include "common/number_text.h"
#include "engine/values/convert.h"
#include "engine/values/decimal_key.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tolvik::engine {

namespace {

// A value in the storage class SQLite keeps it in.
struct StoredValue {
    // One of SQLite's storage-class codes. Only the field that belongs to it (integer, real or
    // bytes) carries the value.
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    QByteArray bytes;  // text (UTF-8) or blob

    static StoredValue ofInteger(sqlite3_int64 i) {
        StoredValue s;
        s.type = SQLITE_INTEGER;
        s.integer = i;
        return s;
    }
    static StoredValue ofReal(double d) {
        StoredValue s;
        s.type = SQLITE_FLOAT;
        s.real = d;
        return s;
    }
    static StoredValue ofBytes(int type, QByteArray bytes) {
        StoredValue s;
        s.type = type;
        s.bytes = std::move(bytes);
        return s;
    }
};

// writeDecimalKey writes at most kDecimalKeyMax bytes and returns the count it wrote. The buffer
// is cut to that count, so leaving it uninitialized loses nothing.
QByteArray decimalKey(Decimal number) {
    QByteArray key(kDecimalKeyMax, Qt::Uninitialized);
    key.truncate(writeDecimalKey(reinterpret_cast<unsigned char*>(key.data()), number));
    return key;
}

// Picks the storage class for each alternative. Yes/No becomes -1/0; small integers, BigInt,
// Currency's scaled count and extended ticks become INTEGER; Single, Double and Date's day count
// become FLOAT; text becomes UTF-8 TEXT; Decimal becomes its key as a BLOB; any other alternative
// goes in as blob bytes.
StoredValue stored(const mdb::Value& value) {
    return std::visit(
        [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // A default StoredValue is Null.
            if constexpr (std::is_same_v<T, std::monostate>) return StoredValue{};
            else if constexpr (std::is_same_v<T, bool>) return StoredValue::ofInteger(x ? -1 : 0);
            else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>)
                return StoredValue::ofInteger(x);
            else if constexpr (std::is_same_v<T, Currency>) return StoredValue::ofInteger(x.scaled);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                return StoredValue::ofReal(double(x));
            else if constexpr (std::is_same_v<T, mdb::DateTime>) return StoredValue::ofReal(x.days);
            else if constexpr (std::is_same_v<T, QString>) return StoredValue::ofBytes(SQLITE_TEXT, x.toUtf8());
            else if constexpr (std::is_same_v<T, int64_t>) return StoredValue::ofInteger(x);
            else if constexpr (std::is_same_v<T, Decimal>) return StoredValue::ofBytes(SQLITE_BLOB, decimalKey(x));
            else if constexpr (std::is_same_v<T, ExtendedDateTime>) return StoredValue::ofInteger(x.ticks);
            else return StoredValue::ofBytes(SQLITE_BLOB, x);
        },
        value);
}

// A number SQLite reads back as the same double: 17 digits, and a decimal point so that a
// whole one stays a REAL.
QString realLiteral(double d) {
    // Seventeen significant digits carry a double back unchanged. A whole number such as 3 prints
    // as "3" and becomes "3.0", while 1e+20 already reads as a real and is left alone.
    QString s = QString::number(d, 'g', 17);
    if (!s.contains(u'.') && !s.contains(u'e')) s += QStringLiteral(".0");
    return s;
}

QString textLiteral(const QByteArray& utf8) {
    QString out = QString::fromUtf8(utf8);
    // Quotes are doubled, as SQL text requires: it's becomes 'it''s'.
    out.replace(u'\'', QStringLiteral("''"));
    // A NUL cannot stand inside SQL text; it is spliced in as a character.
    out.replace(QChar(0), QStringLiteral("'||char(0)||'"));
    return u'\'' + out + u'\'';
}

// The view points into SQLite's own buffer and is valid only while v holds this value. Brace
// initialisation evaluates left to right, so the byte count is taken after the text conversion it
// measures.
std::string_view bytesOf(sqlite3_value* v, int type) {
    if (type == SQLITE_TEXT)
        return {reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v))};
    if (type == SQLITE_BLOB) {
        const int n = sqlite3_value_bytes(v);
        // A zero-length blob gives an empty view without reading sqlite3_value_blob's pointer.
        return n > 0 ? std::string_view(static_cast<const char*>(sqlite3_value_blob(v)), size_t(n)) : std::string_view();
    }
    return {};
}

// Ranks storage classes as Null < numbers < text < blob. INTEGER and FLOAT share a rank, so
// numbers compare by value across the two classes.
int rankOf(int type) {
    switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
    }
}

// Two integers compare exactly. A mix compares in long double, so 2 against 2.5 gives -1.
int compareNumbers(const CellView& a, const CellView& b) {
    if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) return a.integer < b.integer ? -1 : a.integer > b.integer;
    const long double x = a.type == SQLITE_INTEGER ? (long double)a.integer : (long double)a.real;
    const long double y = b.type == SQLITE_INTEGER ? (long double)b.integer : (long double)b.real;
    return x < y ? -1 : x > y;
}

int compareBytes(std::string_view a, std::string_view b) {
    // Bytes compare up to the shorter length, and then the shorter one sorts first: "ab" comes
    // before "abc".
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size();
}

void appendRaw(std::string& key, const void* p, size_t n) { key.append(static_cast<const char*>(p), n); }

// SQLite's reading of a real as an integer: truncated, and clamped to the 64-bit range.
sqlite3_int64 truncated(double d) {
    // NaN reads as 0, values beyond either end clamp to it, and others drop their fraction: -3.7
    // becomes -3 and 1e19 becomes the largest int64.
    if (std::isnan(d)) return 0;
    if (d <= -9223372036854775808.0) return std::numeric_limits<sqlite3_int64>::min();
    if (d >= 9223372036854775807.0) return std::numeric_limits<sqlite3_int64>::max();
    return sqlite3_int64(d);
}

// A value as SQLite hands it out, whichever storage class it has.
struct SqliteReading {
    // Lets converted read a SQLite value through SQLite's own conversions between storage classes.
    sqlite3_value* v;
    int type() const { return sqlite3_value_type(v); }
    sqlite3_int64 integer() const { return sqlite3_value_int64(v); }
    double real() const { return sqlite3_value_double(v); }
    std::string_view text() const {
        return {reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v))};
    }
    QByteArray blob() const { return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)); }
    std::string_view blobBytes() const { return bytesOf(v, SQLITE_BLOB); }
};

// A number the engine computed, read the same way.
struct NumberReading {
    // Held by reference: a NumberReading must not outlive the CellView it reads.
    const CellView& c;
    int type() const { return c.type; }
    // A real is read as an integer the way SQLite would read it, through truncated.
    sqlite3_int64 integer() const { return c.type == SQLITE_FLOAT ? truncated(c.real) : c.integer; }
    double real() const { return c.type == SQLITE_FLOAT ? c.real : double(c.integer); }
    std::string_view text() const { return c.bytes; }
    QByteArray blob() const { return QByteArray(c.bytes.data(), qsizetype(c.bytes.size())); }
    std::string_view blobBytes() const { return c.bytes; }
};

// A real with a fraction, or one outside Int, stays a double, and so does an integer outside Int.
// For uint8_t, 7.0 gives 7, 2.5 gives 2.5 and 300 gives 300.0.
template <class Int, class Reading>
mdb::Value whole(const Reading& r) {
    const sqlite3_int64 n = r.integer();
    if (r.type() == SQLITE_FLOAT) {
        const double d = r.real();
        if (d != std::trunc(d) || d < double(std::numeric_limits<Int>::min()) || d > double(std::numeric_limits<Int>::max()))
            return d;
    }
    // For a real that passed the check above, n holds the same whole value, so this range test
    // covers both classes.
    if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max()) return double(n);
    return Int(n);
}

template <class Reading>
QString textOf(const Reading& r) {
    // A number in a text column (a union of text and numbers): written as the engine would.
    if (r.type() == SQLITE_FLOAT) return numberText(r.real());
    if (r.type() == SQLITE_INTEGER) return QString::number(r.integer());
    const std::string_view t = r.text();
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// Currency travels through SQLite as its whole number of ten-thousandths.
template <class Reading>
mdb::Value currency(const Reading& r) {
    // An INTEGER is already the scaled count. A real is rounded to the nearest count: 12345.6
    // becomes Currency{12346}. A real beyond int64 falls back to a double of the unscaled amount.
    if (r.type() == SQLITE_INTEGER) return Currency{r.integer()};
    const double scaled = std::nearbyint(r.real());
    if (scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0) return Currency{int64_t(scaled)};
    return r.real() / double(kCurrencyScale);
}

// A Decimal travels through SQLite as its key (see decimal_key.h); a number that meets a
// Decimal column on the way (a union with another column) is read as the engine converts it.
template <class Reading>
mdb::Value decimal(const Reading& r) {
    // A blob that decodes as a Decimal key gives the Decimal; any other blob is passed on
    // unchanged.
    if (r.type() == SQLITE_BLOB) {
        if (const auto number = decimalFromKey(r.blobBytes())) return *number;
        return r.blob();
    }
    if (r.type() == SQLITE_INTEGER) return decimalFromInteger(r.integer());
    if (r.type() == SQLITE_FLOAT) {
        // A double that decimalFromDouble cannot represent at kDoubleDigits stays a double.
        if (const auto number = decimalFromDouble(r.real(), kDoubleDigits)) return *number;
        return r.real();
    }
    return textOf(r);
}

// A Date/Time Extended travels as its ticks; a day count met on the way is the moment it names.
template <class Reading>
mdb::Value extendedDateTime(const Reading& r) {
    // An integer that isExtendedDateTime accepts is taken as ticks. Any other integer comes back
    // as a double.
    if (r.type() == SQLITE_INTEGER && isExtendedDateTime(r.integer())) return ExtendedDateTime{r.integer()};
    if (r.type() == SQLITE_FLOAT) return mdb::DateTime{r.real()};
    if (r.type() == SQLITE_TEXT) return textOf(r);
    return double(r.integer());
}

template <class Reading>
mdb::Value converted(const Reading& r, mdb::TypeCode type) {
    // Null stays Null whatever the column's type.
    if (r.type() == SQLITE_NULL) return mdb::Value{};
    switch (type) {
    // Any nonzero value is Yes, which covers the -1 that stored writes.
    case mdb::dbBoolean: return r.integer() != 0;
    case mdb::dbByte: return whole<uint8_t>(r);
    case mdb::dbInteger: return whole<int16_t>(r);
    case mdb::dbLong: return whole<int32_t>(r);
    case mdb::dbCurrency: return currency(r);
    case mdb::dbSingle: return float(r.real());
    case mdb::dbDouble: return r.real();
    case mdb::dbDate: return mdb::DateTime{r.real()};
    case mdb::dbBigInt: return whole<int64_t>(r);
    case mdb::dbDecimal: return decimal(r);
    case mdb::dbDateTimeExtended: return extendedDateTime(r);
    case mdb::dbText:
    case mdb::dbMemo: return textOf(r);
    // Other type codes keep the value in its storage class: text as text, numbers as double, and a
    // blob as bytes.
    default:
        if (r.type() == SQLITE_TEXT) return textOf(r);
        if (r.type() == SQLITE_INTEGER) return double(r.integer());
        if (r.type() == SQLITE_FLOAT) return r.real();
        return r.blob();
    }
}

}  // namespace

// For text and blobs, bytes views v's buffer, so the CellView is valid only as long as v is.
CellView CellView::of(sqlite3_value* v) {
    CellView c;
    c.type = sqlite3_value_type(v);
    if (c.type == SQLITE_INTEGER) c.integer = sqlite3_value_int64(v);
    else if (c.type == SQLITE_FLOAT) c.real = sqlite3_value_double(v);
    else c.bytes = bytesOf(v, c.type);
    return c;
}

// Values of different ranks order by rank alone. Text uses the TextOrder when one is given and raw
// bytes otherwise.
int compareCells(const CellView& a, const CellView& b, const TextOrder* text) {
    const int ra = rankOf(a.type), rb = rankOf(b.type);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1: return compareNumbers(a, b);
    case 2:
        if (text)
            return text->compare(reinterpret_cast<const unsigned char*>(a.bytes.data()), a.bytes.size(),
                                 reinterpret_cast<const unsigned char*>(b.bytes.data()), b.bytes.size());
        return compareBytes(a.bytes, b.bytes);
    default: return compareBytes(a.bytes, b.bytes);
    }
}

bool replacesExtreme(const CellView& best, const CellView& candidate, bool max, const TextOrder* text) {
    const int c = compareCells(best, candidate, text);
    return max ? c < 0 : c > 0;
}

// Each class starts with its own tag byte, so values of different classes never share a key.
void appendGroupKey(const CellView& value, const TextOrder* text, std::string& key) {
    switch (rankOf(value.type)) {
    case 0: key += 'N'; return;
    case 1: {
        // 1 and 1.0 are one group: whole numbers that a double holds exactly are keyed as
        // integers, whichever way SQLite stores them.
        key += 'n';
        if (value.type == SQLITE_FLOAT) {
            // -0.0 == 0 holds, so this turns -0.0 into 0.0 and both share one key, as
            // compareNumbers treats them as equal.
            const double d = value.real == 0 ? 0.0 : value.real;
            // The bound keeps the cast within int64. 3.0 gets the same key as the INTEGER 3, while
            // 2.5 is tagged 'r' followed by its eight bytes.
            if (d == std::trunc(d) && std::fabs(d) < 9.2e18) {
                const sqlite3_int64 i = sqlite3_int64(d);
                appendRaw(key, &i, sizeof i);
            } else {
                key += 'r';
                appendRaw(key, &d, sizeof d);
            }
        } else {
            appendRaw(key, &value.integer, sizeof value.integer);
        }
        return;
    }
    case 2: {
        key += 't';
        // The length written after the key keeps keys from running together when several values
        // are appended: "ab" then "c" differs from "a" then "bc".
        const size_t at = key.size();
        if (text) text->appendKey(reinterpret_cast<const unsigned char*>(value.bytes.data()), value.bytes.size(), key);
        else key.append(value.bytes);
        const uint32_t length = uint32_t(key.size() - at);
        appendRaw(key, &length, sizeof length);
        return;
    }
    default: {
        key += 'b';
        key.append(value.bytes);
        const uint32_t length = uint32_t(value.bytes.size());
        appendRaw(key, &length, sizeof length);
    }
    }
}

void setResult(sqlite3_context* ctx, const mdb::Value& value) {
    // Both setResult and sqlLiteral go through stored, so a result and a literal take one storage
    // form.
    const StoredValue s = stored(value);
    switch (s.type) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: return sqlite3_result_int64(ctx, s.integer);
    case SQLITE_FLOAT: return sqlite3_result_double(ctx, s.real);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since s is gone when this function returns.
    case SQLITE_TEXT: return sqlite3_result_text(ctx, s.bytes.constData(), int(s.bytes.size()), SQLITE_TRANSIENT);
    default: return sqlite3_result_blob(ctx, s.bytes.constData(), int(s.bytes.size()), SQLITE_TRANSIENT);
    }
}

QString sqlLiteral(const mdb::Value& value) {
    const StoredValue s = stored(value);
    switch (s.type) {
    case SQLITE_NULL: return QStringLiteral("NULL");
    case SQLITE_INTEGER: return QString::number(s.integer);
    case SQLITE_FLOAT: return realLiteral(s.real);
    case SQLITE_TEXT: return textLiteral(s.bytes);
    // A blob becomes a hex literal, X'...'.
    default: return QStringLiteral("X'%1'").arg(QString::fromLatin1(s.bytes.toHex()));
    }
}

// Both overloads share converted, so a value SQLite produced and a number the engine computed are
// turned into Values by one set of rules.
mdb::Value toValue(sqlite3_value* v, mdb::TypeCode type) { return converted(SqliteReading{v}, type); }

mdb::Value toValue(const CellView& number, mdb::TypeCode type) { return converted(NumberReading{number}, type); }

}  // namespace tolvik::engine
