// The split of a day count into its calendar day and its second of the day.
#include "common/day_count.h"

#include <cmath>

namespace tolvik {

namespace {

constexpr int64_t kLastDay = 2958465;  // 9999-12-31, the Date type's last day

}  // namespace

std::optional<DayAndTime> splitDayCount(double days) {
    // Far beyond the type's days nothing is a date, and nothing below overflows.
    if (!std::isfinite(days) || std::fabs(days) > 3e6) return std::nullopt;
    const auto day = int64_t(std::trunc(days));
    const auto seconds = int(std::llround(std::fabs(days - double(day)) * 86400.0));
    if (seconds < 86400) return DayAndTime{day, seconds};
    // The next calendar day is one day on whichever side of 1899-12-30 the count lies.
    if (day == kLastDay) return DayAndTime{day, 86399};
    return DayAndTime{day + 1, 0};
}

}  // namespace tolvik
