#pragma once

// A value's text in the CSV file, and which field types are quoted.

#include "app/app_state.h"
#include "mdb/value.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace tolvik::exporting {

// 1 when the CSV file puts values of this field type between double quotes (Yes/No, Integer,
// Date/time, Text, Memo), 0 for every other code. An extended (aggregated) output item is
// written bare whatever this says.
int Type_Cnvt(db::TypeCode code);

// Appends the text form of a value as the CSV file carries it, bare or quoted alike:
// numbers in the general form, dates as yyyy/MM/dd with " H:mm:ss" when the time is not
// midnight, Yes/No as True/False. Null appends nothing; whether it becomes an empty pair
// of quotes is the caller's decision.
void appendValueText(QString& out, const db::Value& value);

// The same text form as bytes in the CSV file's code page, appended to `out`; answers how many
// characters the code page has not and were written as "?" (none in UTF-8).
int appendValueBytes(QByteArray& out, const db::Value& value, CsvEncoding encoding);
// Text as bytes in the CSV file's code page, the same way.
int appendTextBytes(QByteArray& out, QStringView text, CsvEncoding encoding);

// Appends bytes the way a line is built: a copy into room made at the end. QByteArray's own
// append goes through its general insertion, which costs more than the copy of a value's
// few bytes.
inline void appendBytes(QByteArray& out, const char* data, qsizetype size) {
    const qsizetype at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, static_cast<size_t>(size));
}

inline QString valueText(const db::Value& value) {
    QString text;
    appendValueText(text, value);
    return text;
}

}  // namespace tolvik::exporting
