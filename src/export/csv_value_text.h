#pragma once

// A value's text in the CSV file, and which field types are quoted.

#include "app/app_state.h"
#include "mdb/value.h"

#include <QString>
#include <QStringView>

namespace tolvik::exporting {

// 1 when the CSV file puts values of this field type between double quotes (Yes/No, Integer,
// Date/time, Text, Memo), 0 for every other code. An extended (aggregated) output item is
// written bare whatever this says.
int Type_Cnvt(mdb::TypeCode code);

// Appends the text form of a value as the CSV file carries it, bare or quoted alike:
// numbers in the general form, dates as yyyy/MM/dd with " H:mm:ss" when the time is not
// midnight, Yes/No as True/False. Null appends nothing; whether it becomes an empty pair
// of quotes is the caller's decision.
void appendValueText(QString& out, const mdb::Value& value);

// False for an infinity or NaN, and for a date far beyond the years 100 to 9999, which have
// no text a spreadsheet reads as what they were: the writers refuse such a value rather than
// write it as anything.
bool hasValueText(const mdb::Value& value);

// Room the bytes of a value's text form can take in the CSV file's code page: stored text two
// bytes a unit in Shift-JIS and three in UTF-8; every other form is ASCII and short.
inline constexpr qsizetype kFormedValueMax = 32;
inline qsizetype textBytesMax(QStringView text, app::CsvEncoding encoding) {
    return text.size() * (encoding == app::CsvEncoding::ShiftJis ? 2 : 3);
}
qsizetype valueBytesMax(const mdb::Value& value, app::CsvEncoding encoding);

// The same text form as bytes in the CSV file's code page, written at `out`, which has room for
// valueBytesMax(value); answers their end and adds to `replaced` how many characters the code
// page has not and were written as "?" (none in UTF-8).
char* writeValueBytes(char* out, const mdb::Value& value, app::CsvEncoding encoding, int& replaced);
// Text as bytes in the CSV file's code page, the same way, where there is room for textBytesMax.
char* writeTextBytes(char* out, QStringView text, app::CsvEncoding encoding, int& replaced);

inline QString valueText(const mdb::Value& value) {
    QString text;
    appendValueText(text, value);
    return text;
}

}  // namespace tolvik::exporting
