#pragma once

// A value's text in the CSV file, and which field types are quoted.

#include "mdb/value.h"

#include <QString>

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

inline QString valueText(const db::Value& value) {
    QString text;
    appendValueText(text, value);
    return text;
}

}  // namespace tolvik::exporting
