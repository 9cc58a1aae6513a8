#pragma once

// The engine's date functions (DateAdd, DateDiff, DatePart, DateSerial ...) over day counts.

#include "common/result.h"

#include <QString>

#include <optional>

namespace tolvik::engine {

// The engine's date functions over day counts, which the caller has checked are dates. An
// interval is one of yyyy q m y d w ww h n s; an unknown interval gives nothing, which the
// caller reports.
std::optional<double> dateDiff(const QString& interval, double from, double to, int firstDayOfWeek);
std::optional<double> datePartOf(const QString& interval, double days, int firstDayOfWeek);
// Error 5 for an unknown interval and for a date beyond the type's years.
Result<double> dateAdd(const QString& interval, double number, double days);
// The parts are Integers (beyond them error 6); a date beyond the type's years is error 5.
Result<double> dateSerial(double year, double month, double day);
Result<double> timeSerial(double hour, double minute, double second);
// 1 = Sunday, unless firstDayOfWeek (1 Sunday .. 7 Saturday) says otherwise.
int weekday(double days, int firstDayOfWeek);

}  // namespace tolvik::engine
