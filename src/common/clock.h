#pragma once

// The seam that tells today's date.

#include <QDate>
#include <QDateTime>

namespace tolvik {

// Today's date. Date parameters and anything else that depends on the day of the run ask
// this seam, so that tests fix the day.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

// The clock's day at the current time of day: what Now() stands for in a statement.
inline QDateTime nowOn(const Clock& clock) { return QDateTime(clock.today(), QTime::currentTime()); }

class SystemClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDate day) : day_(day) {}
    QDate today() const override { return day_; }

private:
    QDate day_;
};

}  // namespace tolvik
