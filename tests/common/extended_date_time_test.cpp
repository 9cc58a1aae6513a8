#include "common/extended_date_time.h"

#include <gtest/gtest.h>

namespace {

using tolvik::ExtendedDateTime;
using tolvik::kTicksPerDay;
using tolvik::kTicksPerSecond;

// The moment of a calendar day and time, with ticks of 100 ns.
ExtendedDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int64_t ticks = 0) {
    const int64_t days = QDate(1, 1, 1).daysTo(QDate(year, month, day));
    return ExtendedDateTime{days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond + ticks};
}

TEST(ExtendedDateTimeText, IsTheDatesTextWithTheFractionOfASecond) {
    struct Case {
        ExtendedDateTime moment;
        const char* text;
    } cases[] = {
        {at(2021, 6, 14, 22, 45, 12, 3456789), "2021/06/14 22:45:12.3456789"},
        {at(2021, 6, 14, 12, 45), "2021/06/14 12:45:00"},
        {at(2020, 6, 17), "2020/06/17"},
        {at(2020, 6, 17, 0, 0, 0, 5000000), "2020/06/17 0:00:00.5000000"},
        {at(100, 6, 14, 12, 45, 0, 1234567), "0100/06/14 12:45:00.1234567"},
        {at(1, 1, 1), "0001/01/01"},
        {ExtendedDateTime{tolvik::kLastTick}, "9999/12/31 23:59:59.9999999"},
        {at(1899, 12, 30, 6), "6:00:00"},  // day 0 shows its time alone, as a Date does
    };
    for (const Case& c : cases) EXPECT_EQ(tolvik::extendedDateTimeText(c.moment).toStdString(), c.text);
    EXPECT_EQ(tolvik::extendedDateTimeText(ExtendedDateTime{-1}).toStdString(), "");
}

TEST(ExtendedDateTimeDayCounts, NameTheSameMomentsAsTheDateType) {
    struct Case {
        double days;
        ExtendedDateTime moment;
    } cases[] = {
        {44361.53125, at(2021, 6, 14, 12, 45)},
        {-49141.53125, at(1765, 6, 14, 12, 45)},  // before 1899-12-30 the time counts away from day 0
        {-1.25, at(1899, 12, 29, 6)},
        {-1.0, at(1899, 12, 29)},
        {0.25, at(1899, 12, 30, 6)},
        {2958465.0, at(9999, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(tolvik::extendedFromDayCount(c.days), c.moment);
        EXPECT_EQ(tolvik::dayCountOf(c.moment), c.days);
    }
    EXPECT_EQ(tolvik::extendedFromDayCount(std::nan("")), std::nullopt);
    EXPECT_EQ(tolvik::extendedFromDayCount(2958466.0), std::nullopt);
    // Moments order as ticks do, and a later day count is a later moment after day 0.
    EXPECT_LT(*tolvik::extendedFromDayCount(44361.5), at(2021, 6, 14, 12, 0, 0, 1));
}

}  // namespace
