// Date/Time Extended: a moment from 0001-01-01 to 9999-12-31 in steps of 100 ns, its text,
// and its meeting with the ordinary Date type's day counts.
#pragma once

#include "common/day_count.h"

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace tolvik {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// 1899-12-30 00:00:00, day 0 of the Date type.
inline constexpr int64_t kTicksAtDayZero = 693'593 * kTicksPerDay;
// 9999-12-31 23:59:59.9999999.
inline constexpr int64_t kLastTick = 3'652'059 * kTicksPerDay - 1;

// Ticks of 100 ns since 0001-01-01 00:00:00: every moment of the type is one, and they order as
// the moments do.
struct ExtendedDateTime {
    int64_t ticks = 0;
    friend bool operator==(ExtendedDateTime, ExtendedDateTime) = default;
    friend std::strong_ordering operator<=>(ExtendedDateTime, ExtendedDateTime) = default;
};

inline bool isExtendedDateTime(int64_t ticks) { return ticks >= 0 && ticks <= kLastTick; }

// The moment a day count names, taken apart as splitDayCount takes it (the date part towards
// zero, the time the absolute fraction), to the nearest millisecond, the Date type's own
// precision; nothing for a count that is not a date or lies outside the type.
std::optional<ExtendedDateTime> extendedFromDayCount(double days);
// The day count of the moment, as near as a double holds it.
double dayCountOf(ExtendedDateTime moment);

// The ordinary date's text of the moment (see appendDayCountText), its seconds followed by seven
// decimals when the moment is not on a whole second ("2021/06/14 22:45:12.3456789").
void appendExtendedDateTimeText(QString& out, ExtendedDateTime moment);
QString extendedDateTimeText(ExtendedDateTime moment);
// The same text as ASCII characters from `out` on (at most kDayCountTextMax); answers their end.
char* writeExtendedDateTimeText(char* out, ExtendedDateTime moment);

}  // namespace tolvik
