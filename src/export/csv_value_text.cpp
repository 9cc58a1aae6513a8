// Values written as the CSV file shows them: numbers, Currency, dates, text.

#include "csv_value_text.h"

#include "common/cp932_table.h"
#include "common/day_count.h"
#include "common/number_text.h"

#include <QStringEncoder>

#include <array>
#include <charconv>

namespace tolvik::exporting {

namespace {

using Digits = std::array<char, 48>;

// Where a value's text goes: a QString as it is, or bytes in the CSV file's code page. Every
// form but stored text is ASCII, the same bytes in either code page.
struct StringSink {
    QString& out;
    void ascii(const char* begin, const char* end) { out.append(QLatin1StringView(begin, end - begin)); }
    void text(const QString& value) { out.append(value); }
};

struct ByteSink {
    QByteArray& out;
    CsvEncoding encoding;
    int replaced = 0;
    void ascii(const char* begin, const char* end) { appendBytes(out, begin, end - begin); }
    void text(const QString& value) { replaced += appendTextBytes(out, value, encoding); }
};

template <class Sink, class Integer>
void appendInteger(Sink& out, Integer value) {
    Digits buffer;
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.ascii(buffer.data(), done.ptr);
}

template <class Sink>
void appendCurrency(Sink& out, Currency value) {
    std::array<char, kCurrencyTextMax> buffer;
    out.ascii(buffer.data(), writeCurrencyText(buffer.data(), value));
}

template <class Sink>
void appendFloating(Sink& out, double value, int significantDigits) {
    std::array<char, kNumberTextMax> buffer;
    out.ascii(buffer.data(), writeNumberText(buffer.data(), value, significantDigits));
}

template <class Sink>
void appendDateTime(Sink& out, db::DateTime value) {
    std::array<char, kDayCountTextMax> buffer;
    out.ascii(buffer.data(), writeDayCountText(buffer.data(), value.days));
}

template <class Sink>
struct TextForm {
    Sink& out;

    void operator()(std::monostate) const {}
    void operator()(bool value) const {
        static constexpr char kTrue[] = "True", kFalse[] = "False";
        if (value) out.ascii(kTrue, kTrue + 4);
        else out.ascii(kFalse, kFalse + 5);
    }
    void operator()(uint8_t value) const { appendInteger(out, value); }
    void operator()(int16_t value) const { appendInteger(out, value); }
    void operator()(int32_t value) const { appendInteger(out, value); }
    void operator()(db::Currency value) const { appendCurrency(out, value); }
    void operator()(float value) const { appendFloating(out, value, kSingleDigits); }
    void operator()(double value) const { appendFloating(out, value, kDoubleDigits); }
    void operator()(db::DateTime value) const { appendDateTime(out, value); }
    void operator()(const QString& value) const { out.text(value); }
    // OLE objects and binary values (pictures, documents) have no text a spreadsheet could
    // use; they are written as nothing rather than as unreadable bytes.
    void operator()(const QByteArray&) const {}
};

}  // namespace

int Type_Cnvt(db::TypeCode code) {
    switch (code) {
    case db::dbBoolean:
    case db::dbInteger:
    case db::dbDate:
    case db::dbText:
    case db::dbMemo:
        return 1;
    default:
        return 0;
    }
}

void appendValueText(QString& out, const db::Value& value) {
    StringSink sink{out};
    std::visit(TextForm<StringSink>{sink}, value);
}

int appendValueBytes(QByteArray& out, const db::Value& value, CsvEncoding encoding) {
    ByteSink sink{out, encoding};
    std::visit(TextForm<ByteSink>{sink}, value);
    return sink.replaced;
}

int appendTextBytes(QByteArray& out, QStringView text, CsvEncoding encoding) {
    if (encoding == CsvEncoding::ShiftJis) return Cp932Table::instance().append(text, out);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype start = out.size();
    out.resize(start + utf8.requiredSpace(text.size()));
    out.truncate(utf8.appendToBuffer(out.data() + start, text) - out.data());
    return 0;
}

}  // namespace tolvik::exporting
