#pragma once

// Dates as the engine keeps them: day counts from 1899-12-30, to and from calendar dates.

#include "common/extended_date_time.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace tolvik::engine {

// The engine keeps a date as a day count from 1899-12-30 whose fraction is the time of day.
// Before that day the count is negative and the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00), as the engine does.
double toDays(QDate date, QTime time = QTime(0, 0));
double toDays(const QDateTime& moment);
QDate dateOf(double days);
QTime timeOf(double days);
// Whole days and the time fraction of a count, so that both halves can be taken apart and put
// back together without the sign rule getting lost.
double datePart(double days);
double timeFraction(double days);
double fromParts(double wholeDays, double fraction);
// Whether a count is a day of the Date type, 100-01-01 to 9999-12-31 with its time of day:
// beyond them a number converted to a date overflows.
bool isDateInRange(double days);

// The text inside #...#: y/m/d, m/d/y (a month above 12 swaps day and month), y-m-d, d-Mon-y,
// Mon d, y, each with an optional time (h:mm[:ss] [AM|PM]), or a time alone.
std::optional<double> parseDateLiteral(const QString& text);
// The same with 1 to 7 decimals after the seconds (2021/06/14 22:45:12.3456789): a Date/Time
// Extended, as its text shows it.
std::optional<ExtendedDateTime> parseMomentLiteral(const QString& text);

// A date typed as text in a function argument or compared with a date: the literal forms plus
// the Japanese ones (2024年3月5日).
std::optional<double> parseDateText(const QString& text);

}  // namespace tolvik::engine
