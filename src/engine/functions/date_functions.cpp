// DateAdd, DateDiff, DatePart and the other date functions over day counts.

#include "date_functions.h"

#include "common/error_catalog.h"
#include "engine/values/dates.h"

#include <cmath>
#include <limits>

namespace tolvik::engine {

namespace {

// Seconds on a straight time line from 1899-12-30, where the engine's negative dates (whose
// time runs forward from a negative day) are straightened out; and back.
double seconds(double days) { return datePart(days) * 86400.0 + std::round(timeFraction(days) * 86400.0); }

// The inverse of seconds: the day is floored, so a negative count lands on the day below with a
// fraction in 0..1 left over; -3600 s gives day -1 and fraction 23/24, which fromParts turns back
// into the engine's form.
double fromSeconds(double s) {
    const double day = std::floor(s / 86400.0);
    return fromParts(day, (s - day * 86400.0) / 86400.0);
}

// A part of DateSerial or TimeSerial: its whole part, which must fit an Integer.
std::optional<int> integerPart(double value) {
    const double whole = std::trunc(value);
    // Written as a negated range test so that NaN, for which every comparison is false, is
    // rejected too; 32767.9 truncates to 32767 and passes, while 32768 fails.
    if (!(whole >= std::numeric_limits<int16_t>::min() && whole <= std::numeric_limits<int16_t>::max())) return std::nullopt;
    return int(whole);
}

Error beyondDates(const char* function) {
    return invalidProcedureCall(QStringLiteral("%1 の結果が日付の範囲を超えています").arg(QLatin1String(function)));
}

}  // namespace

int weekday(double days, int firstDayOfWeek) {
    // Any first day outside 1..7 falls back to Sunday.
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) firstDayOfWeek = 1;
    const int dow = dateOf(days).dayOfWeek() % 7;  // 0 Sunday .. 6 Saturday
    // QDate counts Monday as 1 through Sunday as 7, and % 7 above makes Sunday 0. A Wednesday (3)
    // with Monday first (2) gives (3 - 1 + 7) % 7 + 1 = 3.
    return (dow - (firstDayOfWeek - 1) + 7) % 7 + 1;
}

Result<double> dateAdd(const QString& rawInterval, double number, double days) {
    const QString interval = rawInterval.toLower();
    // Truncated toward zero, so 1.9 months adds one month and -1.9 takes one away.
    const double n = std::trunc(number);
    const QDate d = dateOf(days);
    // Kept aside so that the intervals counted in days, months and years carry the time of day
    // over unchanged.
    const double fraction = timeFraction(days);
    // No count of an interval larger than the type's ten thousand years lands on a date; the
    // count is checked against that before it is taken as a whole number.
    const auto within = [&](double units) { return std::fabs(n) <= units; };
    auto dated = [&](double result) -> Result<double> {
        if (!isDateInRange(result)) return beyondDates("DateAdd");
        return result;
    };
    auto withTime = [&](QDate day) -> Result<double> {
        if (!day.isValid()) return beyondDates("DateAdd");
        return dated(fromParts(toDays(day), fraction));
    };
    // QDate clamps to the month's last day, so Jan 31 plus one month gives the last day of
    // February.
    if (interval == u"yyyy") return within(1e4) ? withTime(d.addYears(int(n))) : beyondDates("DateAdd");
    if (interval == u"q") return within(4e4) ? withTime(d.addMonths(int(n) * 3)) : beyondDates("DateAdd");
    if (interval == u"m") return within(12e4) ? withTime(d.addMonths(int(n))) : beyondDates("DateAdd");
    if (interval == u"y" || interval == u"d" || interval == u"w")
        return within(4e6) ? withTime(d.addDays(qint64(n))) : beyondDates("DateAdd");
    if (interval == u"ww") return within(6e5) ? withTime(d.addDays(qint64(n) * 7)) : beyondDates("DateAdd");
    // Hours, minutes and seconds go through the straight time line, so a step across midnight into
    // a negative date lands on the right day.
    if (interval == u"h") return dated(fromSeconds(seconds(days) + n * 3600));
    if (interval == u"n") return dated(fromSeconds(seconds(days) + n * 60));
    if (interval == u"s") return dated(fromSeconds(seconds(days) + n));
    return invalidProcedureCall(QStringLiteral("間隔 '%1'").arg(rawInterval));
}

std::optional<double> dateDiff(const QString& rawInterval, double from, double to, int firstDayOfWeek) {
    const QString interval = rawInterval.toLower();
    const QDate a = dateOf(from), b = dateOf(to);
    if (interval == u"yyyy") return double(b.year() - a.year());
    // Dec 2020 to Jan 2021 gives 1 * 4 + 0 - 3 = 1 quarter.
    if (interval == u"q") return double((b.year() - a.year()) * 4 + (b.month() - 1) / 3 - (a.month() - 1) / 3);
    if (interval == u"m") return double((b.year() - a.year()) * 12 + b.month() - a.month());
    // Every count from here on is of boundaries crossed, not time elapsed: yyyy from Dec 31 to the
    // next Jan 1 gives 1.
    if (interval == u"y" || interval == u"d") return double(a.daysTo(b));
    // Whole seven-day spans, truncated toward zero, so -13 days gives -1.
    if (interval == u"w") return std::trunc(double(a.daysTo(b)) / 7);
    if (interval == u"ww") {
        // Weeks counted by the first days of the week crossed.
        auto weekStart = [&](QDate d) { return d.addDays(-(weekday(toDays(d), firstDayOfWeek) - 1)); };
        return double(weekStart(a).daysTo(weekStart(b)) / 7);
    }
    const double sa = seconds(from), sb = seconds(to);
    // Floored to each hour's start, so 10:59 to 11:00 counts 1 hour.
    if (interval == u"h") return std::floor(sb / 3600) - std::floor(sa / 3600);
    if (interval == u"n") return std::floor(sb / 60) - std::floor(sa / 60);
    if (interval == u"s") return sb - sa;
    // An unknown interval gives nothing here rather than an error, unlike dateAdd.
    return std::nullopt;
}

std::optional<double> datePartOf(const QString& rawInterval, double days, int firstDayOfWeek) {
    const QString interval = rawInterval.toLower();
    const QDate d = dateOf(days);
    const QTime t = timeOf(days);
    if (interval == u"yyyy") return d.year();
    if (interval == u"q") return (d.month() - 1) / 3 + 1;
    if (interval == u"m") return d.month();
    if (interval == u"y") return d.dayOfYear();
    if (interval == u"d") return d.day();
    if (interval == u"w") return weekday(days, firstDayOfWeek);
    if (interval == u"ww") {
        const QDate jan1(d.year(), 1, 1);
        // The days of week 1 that fall before Jan 1. If Jan 1 is a Wednesday and Sunday comes
        // first, offset is 3, and Jan 5 gives (4 + 3) / 7 + 1 = 2.
        const int offset = weekday(toDays(jan1), firstDayOfWeek) - 1;
        return (jan1.daysTo(d) + offset) / 7 + 1;
    }
    if (interval == u"h") return t.hour();
    if (interval == u"n") return t.minute();
    if (interval == u"s") return t.second();
    return std::nullopt;
}

Result<double> dateSerial(double year, double month, double day) {
    const auto y = integerPart(year), m = integerPart(month), d = integerPart(day);
    if (!y || !m || !d) return overflow();
    int fullYear = *y;
    // Two-digit years: 29 becomes 2029 and 30 becomes 1930.
    if (fullYear >= 0 && fullYear < 30) fullYear += 2000;
    else if (fullYear >= 30 && fullYear < 100) fullYear += 1900;
    const QDate first(fullYear, 1, 1);
    // Months and days beyond their range roll over: month 13 is January of the next year, and day
    // 0 is the last day of the month before.
    const QDate date = first.isValid() ? first.addMonths(*m - 1).addDays(*d - 1) : QDate();
    if (!date.isValid() || date.year() < 100 || date.year() > 9999) return beyondDates("DateSerial");
    return toDays(date);
}

Result<double> timeSerial(double hour, double minute, double second) {
    const auto h = integerPart(hour), m = integerPart(minute), s = integerPart(second);
    if (!h || !m || !s) return overflow();
    // Not wrapped to one day: 25 hours gives 25/24, and negative parts give a negative value.
    return (*h * 3600.0 + *m * 60.0 + *s) / 86400.0;
}

}  // namespace tolvik::engine
