// Date/Time Extended moments and the Date type's day counts.
#include "common/extended_date_time.h"

#include <array>
#include <cmath>

namespace tolvik {

std::optional<ExtendedDateTime> extendedFromDayCount(double days) {
    if (!isDayCount(days)) return std::nullopt;
    // The Date type keeps times to the millisecond; finer ticks of the count are its rounding.
    constexpr int64_t kTicksPerMillisecond = kTicksPerSecond / 1000;
    int64_t day = int64_t(std::trunc(days));
    int64_t time = std::llround(std::fabs(days - double(day)) * 86'400'000.0) * kTicksPerMillisecond;
    // As in splitDayCount, a time that rounds up to midnight is the next calendar day.
    if (time >= kTicksPerDay) {
        ++day;
        time = 0;
    }
    const int64_t ticks = kTicksAtDayZero + day * kTicksPerDay + time;
    if (!isExtendedDateTime(ticks)) return std::nullopt;
    return ExtendedDateTime{ticks};
}

double dayCountOf(ExtendedDateTime moment) {
    const int64_t fromDayZero = moment.ticks - kTicksAtDayZero;
    // The calendar day rounded down; before day 0 the time counts away from it, as the Date
    // type keeps it (1899-12-29 6:00 is -1.25).
    int64_t day = fromDayZero / kTicksPerDay, time = fromDayZero % kTicksPerDay;
    if (time < 0) {
        --day;
        time += kTicksPerDay;
    }
    const double fraction = double(time) / double(kTicksPerDay);
    return day < 0 ? double(day) - fraction : double(day) + fraction;
}

char* writeExtendedDateTimeText(char* out, ExtendedDateTime moment) {
    if (!isExtendedDateTime(moment.ticks)) return out;
    const int64_t day = moment.ticks / kTicksPerDay, time = moment.ticks % kTicksPerDay;
    const DayAndTime at{day - kTicksAtDayZero / kTicksPerDay, int(time / kTicksPerSecond)};
    return writeDayAndTimeText(out, at, int(time % kTicksPerSecond));
}

void appendExtendedDateTimeText(QString& out, ExtendedDateTime moment) {
    std::array<char, kDayCountTextMax> buffer;
    const char* end = writeExtendedDateTimeText(buffer.data(), moment);
    out.append(QLatin1StringView(buffer.data(), end - buffer.data()));
}

QString extendedDateTimeText(ExtendedDateTime moment) {
    QString out;
    appendExtendedDateTimeText(out, moment);
    return out;
}

}  // namespace tolvik
