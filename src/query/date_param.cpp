// Reading date parameters and computing the dates they stand for.

#include "date_param.h"

#include <QDate>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tolvik::query {

namespace {

constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;
// Any count above this moves every date out of the years 100 to 9999; collecting stops
// growing the number there so that a long run of digits cannot overflow.
constexpr int64_t kCountCeiling = int64_t{1} << 40;

bool inRange(const QDate& date) {
    return date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear;
}

std::optional<QDate> moveByDays(QDate today, int64_t days) {
    if (days > kCountCeiling || days < -kCountCeiling) return std::nullopt;
    const QDate moved = today.addDays(days);
    if (!inRange(moved)) return std::nullopt;
    return moved;
}

// Months and years keep the day of the month, clamped to the target month's last day.
std::optional<QDate> moveByMonths(QDate today, int64_t months) {
    const int64_t index = int64_t{today.year()} * 12 + (today.month() - 1) + months;
    const int64_t year = index >= 0 ? index / 12 : -1;
    if (year < kFirstYear || year > kLastYear) return std::nullopt;
    const int month = static_cast<int>(index % 12) + 1;
    const int lastDay = QDate(static_cast<int>(year), month, 1).daysInMonth();
    return QDate(static_cast<int>(year), month, std::min(today.day(), lastDay));
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

QString expandDateParam(const QString& key, const Clock& clock) {
    static const QString kStart = QStringLiteral("%%TODAY");
    static const QString kClose = QStringLiteral("%%");

    const qsizetype start = key.indexOf(kStart);
    if (start < 0) return key;
    const QStringView tail = QStringView(key).sliced(start + kStart.size());
    const QDate today = clock.today();

    std::optional<QDate> date;
    qsizetype tokenLength = 0;  // of the tail part of the token
    if (tail.startsWith(kClose)) {
        date = today;
        tokenLength = kClose.size();
    } else {
        if (tail.isEmpty() || (tail[0] != u'+' && tail[0] != u'-')) return key;
        const bool earlier = tail[0] == u'-';
        qsizetype pos = 1;
        int64_t count = 0;
        while (pos < tail.size() && isAsciiDigit(tail[pos])) {
            count = std::min(count * 10 + (tail[pos].unicode() - u'0'), kCountCeiling + 1);
            ++pos;
        }
        if (pos == 1 || pos >= tail.size()) return key;
        const QChar unit = tail[pos];
        if (!tail.sliced(pos + 1).startsWith(kClose)) return key;
        if (earlier) count = -count;
        if (unit == u'D')
            date = moveByDays(today, count);
        else if (unit == u'M')
            date = moveByMonths(today, count);
        else if (unit == u'Y')
            date = moveByMonths(today, count * 12);
        else
            return key;
        if (!date) return key;
        tokenLength = pos + 1 + kClose.size();
    }
    if (!inRange(*date)) return key;

    QString expanded = key.left(start);
    expanded += QString::asprintf("%04d/%02d/%02d", date->year(), date->month(), date->day());
    expanded += tail.sliced(tokenLength);
    return expanded;
}

}  // namespace tolvik::query
