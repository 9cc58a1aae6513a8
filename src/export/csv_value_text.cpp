// Values written as the CSV file shows them: numbers, Currency, dates, text.

#include "csv_value_text.h"

#include "common/day_count.h"
#include "common/number_text.h"

#include <array>
#include <charconv>

namespace tolvik::exporting {

namespace {

using Digits = std::array<char, 48>;

void appendAscii(QString& out, const char* begin, const char* end) {
    out.append(QLatin1StringView(begin, end - begin));
}

template <class Integer>
void appendInteger(QString& out, Integer value) {
    Digits buffer;
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    appendAscii(out, buffer.data(), done.ptr);
}

struct TextForm {
    QString& out;

    void operator()(std::monostate) const {}
    void operator()(bool value) const {
        out.append(value ? QLatin1StringView("True") : QLatin1StringView("False"));
    }
    void operator()(uint8_t value) const { appendInteger(out, value); }
    void operator()(int16_t value) const { appendInteger(out, value); }
    void operator()(int32_t value) const { appendInteger(out, value); }
    void operator()(db::Currency value) const { appendCurrencyText(out, value); }
    void operator()(float value) const { appendNumberText(out, value, kSingleDigits); }
    void operator()(double value) const { appendNumberText(out, value, kDoubleDigits); }
    void operator()(db::DateTime value) const { appendDayCountText(out, value.days); }
    void operator()(const QString& value) const { out.append(value); }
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

void appendValueText(QString& out, const db::Value& value) { std::visit(TextForm{out}, value); }

}  // namespace tolvik::exporting
