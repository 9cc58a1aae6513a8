// Day counts (days since 1899-12-30, the fraction being the time of day) taken apart into the
// calendar day and the time of day, by the one rule every text of a date is written with.
#pragma once

#include <QDate>
#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>

namespace tolvik {

struct DayAndTime {
    int64_t day = 0;      // whole days from 1899-12-30
    int seconds = 0;      // second of the day, 0 to 86399
    QDate date() const { return QDate(1899, 12, 30).addDays(day); }
};

// The date part of a count is its whole part towards zero, also before 1899-12-30 (-1.25 is
// 1899-12-29 6:00:00); the time is the absolute fraction rounded to the second. A time that
// rounds up to midnight is midnight of the following calendar day (1.9999999 is 1900-01-01,
// -1.9999999 is 1899-12-30), except on the type's last day, which ends at 23:59:59. Nothing
// for a count that is not a number or lies far beyond the years 100 to 9999.
std::optional<DayAndTime> splitDayCount(double days);
// Whether splitDayCount takes the count apart, without taking it apart. Far beyond the type's
// days nothing is a date, and nothing in taking it apart overflows.
inline bool isDayCount(double days) { return std::isfinite(days) && std::fabs(days) <= 3e6; }

// The text of a day count, as every place that shows a date writes it: yyyy/MM/dd, followed by
// " H:mm:ss" when the time is not midnight. Day 0 carries no date, so it shows its time alone
// (midnight too, as "0:00:00"). Nothing for a count that splitDayCount refuses.
void appendDayCountText(QString& out, double days);
QString dayCountText(double days);
// The same text as ASCII characters from `out` on (at most kDayCountTextMax); answers their end.
inline constexpr int kDayCountTextMax = 32;
char* writeDayCountText(char* out, double days);
// The same text of a day and time already taken apart, the seconds followed by seven decimals
// when `ticks` (of 100 ns, below one second) is not 0.
char* writeDayAndTimeText(char* out, const DayAndTime& at, int ticks = 0);

}  // namespace tolvik
