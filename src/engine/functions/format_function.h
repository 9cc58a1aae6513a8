#pragma once

// The engine's Format() function with the Japanese system settings.

#include "common/result.h"
#include "mdb/value.h"

#include <QString>

namespace tolvik::engine {

// Format(value, format) with the Japanese system settings: the named formats (General Date,
// Short Date, Long Date, Short Time, Long Time, Currency, Fixed, Standard, Percent,
// Scientific, Yes/No, True/False, On/Off), date patterns (yyyy mm dd hh nn ss, ddd, mmm,
// AM/PM, q, w, "literal", \c) and number patterns (0 # . , % E+ and up to four sections).
// A number shown as a date beyond the Date type's years, or a percentage beyond a Double,
// overflows (error 6).
Result<QString> formatNumber(double value, mdb::TypeCode type, const QString& format);
// Text under a format: @ and & placeholders are ignored; < and > change the case.
QString formatText(const QString& text, const QString& format);
// True when a format asks for parts of a date, so that a text argument is read as a date.
bool isDateFormat(const QString& format);

}  // namespace tolvik::engine
