// Values written as the CSV file shows them: numbers, Currency, dates, text.

#include "csv_value_text.h"

#include "common/cp932_table.h"
#include "common/currency.h"
#include "common/day_count.h"
#include "common/decimal.h"
#include "common/extended_date_time.h"
#include "common/number_text.h"

#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tolvik::exporting {

namespace {

// Writes the text form of every value but stored text, which is ASCII, at `out` (room for
// kFormedValueMax); answers its end.
struct FormedText {
    // The caller guarantees kFormedValueMax bytes of room from here; each arm answers the end of
    // what it wrote.
    char* out;

    // Null writes nothing, so a quoted Null becomes an empty pair of quotes.
    char* operator()(std::monostate) const { return out; }
    char* operator()(bool value) const {
        static constexpr std::string_view kTrue = "True", kFalse = "False";
        const std::string_view text = value ? kTrue : kFalse;
        return std::copy(text.begin(), text.end(), out);
    }
    char* operator()(uint8_t value) const { return integer(value); }
    char* operator()(int16_t value) const { return integer(value); }
    char* operator()(int32_t value) const { return integer(value); }
    char* operator()(Currency value) const { return writeCurrencyText(out, value); }
    char* operator()(float value) const { return writeNumberText(out, value, kSingleDigits); }
    char* operator()(double value) const { return writeNumberText(out, value, kDoubleDigits); }
    char* operator()(mdb::DateTime value) const { return writeDayCountText(out, value.days); }
    char* operator()(int64_t value) const { return integer(value); }
    char* operator()(Decimal value) const { return writeDecimalText(out, value); }
    char* operator()(ExtendedDateTime value) const { return writeExtendedDateTimeText(out, value); }
    // Stored text is taken before the visit by appendValueText and writeValueBytes, so this arm
    // only completes the visitor and writes nothing.
    char* operator()(const QString&) const { return out; }
    // OLE objects and binary values (pictures, documents) have no text a spreadsheet could
    // use; they are written as nothing rather than as unreadable bytes.
    char* operator()(const QByteArray&) const { return out; }

    template <class Integer>
    char* integer(Integer value) const {
        // Bounded by kFormedValueMax, which leaves room for any 64-bit integer (at most 20
        // characters, e.g. "-9223372036854775808"); -32768 gives six bytes.
        return std::to_chars(out, out + kFormedValueMax, value).ptr;
    }
};

// One buffer of kFormedValueMax serves every writer, so it must hold the longest text each of them
// can produce.
static_assert(kFormedValueMax >= kNumberTextMax && kFormedValueMax >= kCurrencyTextMax &&
              kFormedValueMax >= kDayCountTextMax && kFormedValueMax >= kDecimalTextMax);

}  // namespace

int Type_Cnvt(mdb::TypeCode code) {
    // The code is first mapped to its nearest classic type, so a code other than these five is
    // quoted only when it maps to one of them.
    switch (mdb::nearestClassicType(code)) {
    case mdb::dbBoolean:
    case mdb::dbInteger:
    case mdb::dbDate:
    case mdb::dbText:
    case mdb::dbMemo:
        return 1;
    default:
        return 0;
    }
}

bool hasValueText(const mdb::Value& value) {
    // Only floating values and dates can lack a text; an infinity or NaN fails isfinite, and a day
    // count that cannot be split into a date fails here.
    if (const auto* d = std::get_if<double>(&value)) return std::isfinite(*d);
    if (const auto* f = std::get_if<float>(&value)) return std::isfinite(*f);
    if (const auto* t = std::get_if<mdb::DateTime>(&value)) return splitDayCount(t->days).has_value();
    if (const auto* t = std::get_if<ExtendedDateTime>(&value)) return isExtendedDateTime(t->ticks);
    return true;
}

void appendValueText(QString& out, const mdb::Value& value) {
    if (const auto* text = std::get_if<QString>(&value)) {
        out.append(*text);
        return;
    }
    // Every formed text is ASCII, so appending it as Latin-1 gives the same characters.
    std::array<char, kFormedValueMax> formed;
    const char* end = std::visit(FormedText{formed.data()}, value);
    out.append(QLatin1StringView(formed.data(), end - formed.data()));
}

qsizetype valueBytesMax(const mdb::Value& value, app::CsvEncoding encoding) {
    // Stored text is bounded by its length: "abc" gives 6 bytes in Shift-JIS and 9 in UTF-8.
    if (const auto* text = std::get_if<QString>(&value)) return textBytesMax(*text, encoding);
    return kFormedValueMax;
}

char* writeValueBytes(char* out, const mdb::Value& value, app::CsvEncoding encoding, int& replaced) {
    if (const auto* text = std::get_if<QString>(&value)) return writeTextBytes(out, *text, encoding, replaced);
    return std::visit(FormedText{out}, value);
}

char* writeTextBytes(char* out, QStringView text, app::CsvEncoding encoding, int& replaced) {
    // Only the Shift-JIS table adds to `replaced`; the UTF-8 path never changes it.
    if (encoding == app::CsvEncoding::ShiftJis) return Cp932Table::instance().write(text, out, replaced);
    // A fresh encoder for each value, so nothing carries over from the previous value;
    // appendToBuffer writes straight into the line's room and answers the end.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    return utf8.appendToBuffer(out, text);
}

}  // namespace tolvik::exporting
