// Day counts to calendar dates and times and back.

#include "dates.h"

#include "common/day_count.h"
#include "common/extended_date_time.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tolvik::engine {

namespace {

// Subtracting this from a QDate's Julian day gives the engine's whole day count; 1899-12-31 has
// Julian day 2415020, so it counts as 1.
constexpr qint64 kJulianDayOfZero = 2415019;  // 1899-12-30
constexpr double kMillisecondsPerDay = 86400000.0;
constexpr double kFirstDay = -657434;  // 0100-01-01
constexpr double kLastDay = 2958465;   // 9999-12-31

// A month name is matched by its first three letters, so "Sep", "Sept" and "September" all give 9.
// A name the table does not start gives 0, which QDate rejects as a month, so the caller's form
// fails.
int monthFromName(const QString& name) {
    static const char* const kNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (name.size() < 3) return 0;
    const QString lower = name.toLower();
    for (int i = 0; i < 12; ++i)
        if (lower.startsWith(QLatin1String(kNames[i]))) return i + 1;
    return 0;
}

std::optional<QTime> parseTime(const QString& text) {
    // The hour may stand alone only with AM or PM (see the test below), so a bare number such as
    // "5" is never taken as a time and is left to the day forms.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2})(?::(\d{1,2}))?(?::(\d{1,2}))?\s*([AaPp][Mm])?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(4).isEmpty())) return std::nullopt;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ampm = m.captured(4).toUpper();
    if (!ampm.isEmpty()) {
        // With AM or PM the hour must be 1 to 12: "12:30 AM" becomes 0:30, "1 PM" becomes 13:00,
        // and "13 PM" is refused.
        if (h < 1 || h > 12) return std::nullopt;
        if (ampm == u"AM" && h == 12) h = 0;
        if (ampm == u"PM" && h != 12) h += 12;
    }
    // QTime itself refuses hours above 23 and minutes or seconds above 59.
    const QTime t(h, mi, s);
    if (!t.isValid()) return std::nullopt;
    return t;
}

// A year of one or two digits is windowed: 29 gives 2029 and 30 gives 1930. Three or four digits
// are taken as written.
int fullYear(int year, int digits) {
    if (digits > 2) return year;
    return year < 30 ? 2000 + year : 1900 + year;  // two-digit years as the engine windows them
}

std::optional<QDate> parseDay(const QString& text, bool japanese) {
    // The back-reference \2 makes both separators the same, so "2024/03-05" matches no form.
    static const QRegularExpression numeric(QStringLiteral(R"(^(\d{1,4})\s*([/\-.])\s*(\d{1,2})\s*\2\s*(\d{1,4})$)"));
    static const QRegularExpression kanji(QStringLiteral(u"^(\\d{1,4})年\\s*(\\d{1,2})月\\s*(\\d{1,2})日$"));
    static const QRegularExpression dayMonName(QStringLiteral(R"(^(\d{1,2})[\s\-]([A-Za-z]{3,9})[\s\-,]+(\d{2,4})$)"));
    static const QRegularExpression monNameDay(QStringLiteral(R"(^([A-Za-z]{3,9})\s+(\d{1,2}),?\s+(\d{2,4})$)"));
    if (auto m = numeric.match(text); m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        int year, month, day;
        // A first part of three or four digits means year-month-day. Otherwise it is
        // month-day-year: "13/5/24" has month 13 and day 5, so they swap to 2024-05-05.
        if (a.size() >= 3) {
            year = a.toInt();
            month = b.toInt();
            day = c.toInt();
        } else {
            month = a.toInt();
            day = b.toInt();
            year = fullYear(c.toInt(), int(c.size()));
            if (month > 12 && day <= 12) std::swap(month, day);
        }
        const QDate d(year, month, day);
        if (d.isValid()) return d;
        return std::nullopt;
    }
    // The kanji form is tried only for text dates, and its year is taken as written, without
    // windowing.
    if (japanese) {
        if (auto m = kanji.match(text); m.hasMatch()) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            if (d.isValid()) return d;
            return std::nullopt;
        }
    }
    // "5-Mar-24" gives 2024-03-05. An invalid date here falls through to the next form instead of
    // failing at once.
    if (auto m = dayMonName.match(text); m.hasMatch()) {
        const QDate d(fullYear(m.captured(3).toInt(), int(m.captured(3).size())), monthFromName(m.captured(2)),
                      m.captured(1).toInt());
        if (d.isValid()) return d;
    }
    if (auto m = monNameDay.match(text); m.hasMatch()) {
        const QDate d(fullYear(m.captured(3).toInt(), int(m.captured(3).size())), monthFromName(m.captured(1)),
                      m.captured(2).toInt());
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

std::optional<double> parse(const QString& raw, bool japanese) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // A time alone lies on day 0, so "6:00 PM" gives 0.75.
    if (auto t = parseTime(text)) return toDays(QDate(1899, 12, 30), *t);
    if (auto d = parseDay(text, japanese)) return toDays(*d);
    // A day and a time: split at the first blank after which a time parses.
    for (qsizetype i = text.indexOf(u' '); i > 0; i = text.indexOf(u' ', i + 1)) {
        const auto d = parseDay(text.left(i).trimmed(), japanese);
        const auto t = parseTime(text.mid(i + 1).trimmed());
        if (d && t) return toDays(*d, *t);
    }
    return std::nullopt;
}

}  // namespace

double toDays(QDate date, QTime time) {
    // fromParts applies the sign rule: 1899-12-29 06:00 has whole -1 and fraction 0.25, giving
    // -1.25.
    const double whole = double(date.toJulianDay() - kJulianDayOfZero);
    const double fraction = time.msecsSinceStartOfDay() / kMillisecondsPerDay;
    return fromParts(whole, fraction);
}

double toDays(const QDateTime& moment) { return toDays(moment.date(), moment.time()); }

double datePart(double days) { return std::trunc(days); }

// fabs keeps the fraction positive for a negative count: for -1.25, trunc gives -1 and the
// fraction is 0.25.
double timeFraction(double days) { return std::fabs(days - std::trunc(days)); }

double fromParts(double wholeDays, double fraction) {
    return wholeDays < 0 ? wholeDays - fraction : wholeDays + fraction;
}

// Each bound is widened by a day and compared strictly, so every time of day on the first and last
// days passes, for example -657434.5 on the first day.
bool isDateInRange(double days) { return days > kFirstDay - 1 && days < kLastDay + 1; }

QDate dateOf(double days) {
    const auto split = splitDayCount(days);
    // A count that splitDayCount cannot split gives an invalid QDate.
    return split ? split->date() : QDate();
}

QTime timeOf(double days) {
    const auto split = splitDayCount(days);
    // For such a count the time is midnight.
    return QTime(0, 0).addSecs(split ? split->seconds : 0);
}

std::optional<double> parseDateLiteral(const QString& text) { return parse(text, false); }

std::optional<ExtendedDateTime> parseMomentLiteral(const QString& text) {
    // The decimals are cut out and the rest is read as an ordinary literal. The AM or PM is added
    // back, so "10:00:00.5 PM" reads as 22:00.
    static const QRegularExpression fraction(QStringLiteral(R"(^(.*\d:\d\d:\d\d)\.(\d{1,7})(\s*[AaPp][Mm])?\s*$)"));
    const QRegularExpressionMatch m = fraction.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const auto days = parseDateLiteral(m.captured(1) + m.captured(3));
    if (!days) return std::nullopt;
    const auto moment = extendedFromDayCount(*days);
    if (!moment) return std::nullopt;
    // leftJustified pads to seven digits, so each unit is 10^-7 second: ".5" becomes 5000000 ticks
    // and ".3456789" becomes 3456789.
    const int64_t ticks = m.captured(2).leftJustified(7, u'0').toLongLong();
    return ExtendedDateTime{moment->ticks + ticks};
}

std::optional<double> parseDateText(const QString& text) { return parse(text, true); }

}  // namespace tolvik::engine
