// What the value picker computes without its window: the date parameter text, the grouped
// statement that lists a field's values, and the key text a picked value becomes.
#pragma once

#include "mdb/value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvik::query {

// The units of the date option, in the order the picker lists them.
enum class DateUnit { Today, DaysBefore, DaysAfter, MonthsBefore, MonthsAfter, YearsBefore, YearsAfter };

// "当日", "日前", "日後", "月前", "月後", "年前", "年後".
QStringList dateUnitTexts();

// The date parameter for the typed number and the chosen unit (ReCalc): %%TODAY-3D%%,
// %%TODAY+12M%%; %%TODAY%% for "当日", an empty number, 0, or a number beyond 32767.
// With no unit chosen only "%%TODAY". The number box lets only digits through.
QString dateParameterText(const QString& number, std::optional<DateUnit> unit);

// The table-list entry as the picker reads it: a stored query without its " *" mark.
QString pickedTableName(const QString& entry);

// The text the key box receives for a picked value: between "#" for a Date/time field,
// between apostrophes for a Text field, unchanged otherwise, nothing inside escaped. Empty
// when nothing was picked: the key box then keeps its text.
std::optional<QString> keyTextOfPick(const QString& picked, std::optional<mdb::TypeCode> fieldType);

}  // namespace tolvik::query
