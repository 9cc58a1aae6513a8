// DateAdd, DateDiff, DatePart and the other date functions over day counts.

#include "date_functions.h"

#include "engine/values/dates.h"

#include <cmath>

namespace tolvik::db::jet {

namespace {

// Seconds on a straight time line from 1899-12-30, where the engine's negative dates (whose
// time runs forward from a negative day) are straightened out; and back.
double seconds(double days) { return datePart(days) * 86400.0 + std::round(timeFraction(days) * 86400.0); }

double fromSeconds(double s) {
    const double day = std::floor(s / 86400.0);
    return fromParts(day, (s - day * 86400.0) / 86400.0);
}

}  // namespace

int weekday(double days, int firstDayOfWeek) {
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) firstDayOfWeek = 1;
    const int dow = dateOf(days).dayOfWeek() % 7;  // 0 Sunday .. 6 Saturday
    return (dow - (firstDayOfWeek - 1) + 7) % 7 + 1;
}

std::optional<double> dateAdd(const QString& rawInterval, double number, double days) {
    const QString interval = rawInterval.toLower();
    const double n = std::trunc(number);
    const QDate d = dateOf(days);
    const double fraction = timeFraction(days);
    auto withTime = [&](QDate day) -> std::optional<double> {
        if (!day.isValid()) return std::nullopt;
        return fromParts(toDays(day), fraction);
    };
    if (interval == u"yyyy") return withTime(d.addYears(int(n)));
    if (interval == u"q") return withTime(d.addMonths(int(n) * 3));
    if (interval == u"m") return withTime(d.addMonths(int(n)));
    if (interval == u"y" || interval == u"d" || interval == u"w") return withTime(d.addDays(qint64(n)));
    if (interval == u"ww") return withTime(d.addDays(qint64(n) * 7));
    if (interval == u"h") return fromSeconds(seconds(days) + n * 3600);
    if (interval == u"n") return fromSeconds(seconds(days) + n * 60);
    if (interval == u"s") return fromSeconds(seconds(days) + n);
    return std::nullopt;
}

std::optional<double> dateDiff(const QString& rawInterval, double from, double to, int firstDayOfWeek) {
    const QString interval = rawInterval.toLower();
    const QDate a = dateOf(from), b = dateOf(to);
    if (interval == u"yyyy") return double(b.year() - a.year());
    if (interval == u"q") return double((b.year() - a.year()) * 4 + (b.month() - 1) / 3 - (a.month() - 1) / 3);
    if (interval == u"m") return double((b.year() - a.year()) * 12 + b.month() - a.month());
    if (interval == u"y" || interval == u"d") return double(a.daysTo(b));
    if (interval == u"w") return std::trunc(double(a.daysTo(b)) / 7);
    if (interval == u"ww") {
        // Weeks counted by the first days of the week crossed.
        auto weekStart = [&](QDate d) { return d.addDays(-(weekday(toDays(d), firstDayOfWeek) - 1)); };
        return double(weekStart(a).daysTo(weekStart(b)) / 7);
    }
    const double sa = seconds(from), sb = seconds(to);
    if (interval == u"h") return std::floor(sb / 3600) - std::floor(sa / 3600);
    if (interval == u"n") return std::floor(sb / 60) - std::floor(sa / 60);
    if (interval == u"s") return sb - sa;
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
        const int offset = weekday(toDays(jan1), firstDayOfWeek) - 1;
        return (jan1.daysTo(d) + offset) / 7 + 1;
    }
    if (interval == u"h") return t.hour();
    if (interval == u"n") return t.minute();
    if (interval == u"s") return t.second();
    return std::nullopt;
}

std::optional<double> dateSerial(double year, double month, double day) {
    int y = int(std::trunc(year));
    if (y >= 0 && y < 30) y += 2000;
    else if (y >= 30 && y < 100) y += 1900;
    const QDate first(y, 1, 1);
    if (!first.isValid()) return std::nullopt;
    const QDate d = first.addMonths(int(std::trunc(month)) - 1).addDays(qint64(std::trunc(day)) - 1);
    if (!d.isValid() || d.year() < 100 || d.year() > 9999) return std::nullopt;
    return toDays(d);
}

double timeSerial(double hour, double minute, double second) {
    return (std::trunc(hour) * 3600 + std::trunc(minute) * 60 + std::trunc(second)) / 86400.0;
}

}  // namespace tolvik::db::jet
