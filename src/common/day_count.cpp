// The split of a day count into its calendar day and its second of the day.
#include "common/day_count.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tolvik {

namespace {

constexpr int64_t kLastDay = 2958465;  // 9999-12-31, the Date type's last day

void appendTwoDigits(char*& c, int value) {
    *c++ = static_cast<char>('0' + value / 10);
    *c++ = static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<DayAndTime> splitDayCount(double days) {
    if (!isDayCount(days)) return std::nullopt;
    const auto day = int64_t(std::trunc(days));
    const auto seconds = int(std::llround(std::fabs(days - double(day)) * 86400.0));
    if (seconds < 86400) return DayAndTime{day, seconds};
    // The next calendar day is one day on whichever side of 1899-12-30 the count lies.
    if (day == kLastDay) return DayAndTime{day, 86399};
    return DayAndTime{day + 1, 0};
}

char* writeDayCountText(char* c, double days) {
    const auto split = splitDayCount(days);
    if (!split) return c;
    return writeDayAndTimeText(c, *split);
}

char* writeDayAndTimeText(char* c, const DayAndTime& at, int ticks) {
    const int seconds = at.seconds;
    if (at.day != 0) {
        int year = 0, month = 0, dayOfMonth = 0;
        at.date().getDate(&year, &month, &dayOfMonth);
        if (year >= 0 && year <= 9999) {
            // yyyy: years before 1000 keep four digits.
            appendTwoDigits(c, year / 100);
            appendTwoDigits(c, year % 100);
        } else {
            c = std::to_chars(c, c + 8, year).ptr;
        }
        *c++ = '/';
        appendTwoDigits(c, month);
        *c++ = '/';
        appendTwoDigits(c, dayOfMonth);
        if (seconds == 0 && ticks == 0) return c;
        *c++ = ' ';
    }
    c = std::to_chars(c, c + 2, seconds / 3600).ptr;
    *c++ = ':';
    appendTwoDigits(c, seconds / 60 % 60);
    *c++ = ':';
    appendTwoDigits(c, seconds % 60);
    if (ticks == 0) return c;
    *c++ = '.';
    for (int i = 6; i >= 0; --i) {
        c[i] = char('0' + ticks % 10);
        ticks /= 10;
    }
    return c + 7;
}

void appendDayCountText(QString& out, double days) {
    std::array<char, kDayCountTextMax> buffer;
    const char* end = writeDayCountText(buffer.data(), days);
    out.append(QLatin1StringView(buffer.data(), end - buffer.data()));
}

QString dayCountText(double days) {
    QString text;
    appendDayCountText(text, days);
    return text;
}

}  // namespace tolvik
