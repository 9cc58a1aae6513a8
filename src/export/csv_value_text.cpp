// Values written as the CSV file shows them: numbers, Currency, dates, text.

#include "csv_value_text.h"

#include "common/day_count.h"

#include <QDate>

#include <array>
#include <charconv>
#include <cmath>

namespace tolvik::exporting {

namespace {

using Digits = std::array<char, 48>;

void appendAscii(QString& out, const char* begin, const char* end) {
    out.append(QLatin1StringView(begin, end - begin));
}

// The general form of a floating value: the shortest of fixed and exponent notation at the
// given number of significant digits, without trailing zeros, exponent form below 1E-04
// and from 1E+digits on, the exponent with a sign and at least two digits ("1E+15",
// "1.5E-05"). printf's %G rule is exactly that; to_chars gives it without the locale.
template <class Floating>
void appendGeneral(QString& out, Floating value, int significantDigits) {
    if (value == 0 || !std::isfinite(value)) {
        // Negative zero is shown as 0; infinities and NaN do not occur in the database's
        // number types and are written as 0 rather than as words a spreadsheet misreads.
        out.append(QLatin1Char('0'));
        return;
    }
    Digits buffer;
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, significantDigits);
    for (char* c = buffer.data(); c != done.ptr; ++c)
        if (*c == 'e') *c = 'E';
    appendAscii(out, buffer.data(), done.ptr);
}

template <class Integer>
void appendInteger(QString& out, Integer value) {
    Digits buffer;
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    appendAscii(out, buffer.data(), done.ptr);
}

void appendTwoDigits(char*& c, int value) {
    *c++ = static_cast<char>('0' + value / 10);
    *c++ = static_cast<char>('0' + value % 10);
}

// yyyy/MM/dd, with H:mm:ss when the time is not midnight. Day 0 carries no date, so such a
// value shows its time alone (midnight too, as "0:00:00").
void appendDateTime(QString& out, db::DateTime value) {
    const auto split = splitDayCount(value.days);
    if (!split) return;
    const int64_t day = split->day;
    const int seconds = split->seconds;
    Digits buffer;
    char* c = buffer.data();
    if (day != 0) {
        int year = 0, month = 0, dayOfMonth = 0;
        split->date().getDate(&year, &month, &dayOfMonth);
        if (year >= 0 && year <= 9999) {
            // yyyy: years before 1000 keep four digits.
            appendTwoDigits(c, year / 100);
            appendTwoDigits(c, year % 100);
        } else {
            c = std::to_chars(c, c + 8, year).ptr;
        }
        *c++ = '/';
        appendTwoDigits(c, month);
        *c++ = '/';
        appendTwoDigits(c, dayOfMonth);
        if (seconds == 0) {
            appendAscii(out, buffer.data(), c);
            return;
        }
        *c++ = ' ';
    }
    const auto hours = static_cast<int>(seconds / 3600);
    c = std::to_chars(c, c + 2, hours).ptr;
    *c++ = ':';
    appendTwoDigits(c, static_cast<int>(seconds / 60 % 60));
    *c++ = ':';
    appendTwoDigits(c, static_cast<int>(seconds % 60));
    appendAscii(out, buffer.data(), c);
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
    void operator()(float value) const { appendGeneral(out, value, 7); }
    void operator()(double value) const { appendGeneral(out, value, 15); }
    void operator()(db::DateTime value) const { appendDateTime(out, value); }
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
