#pragma once

// The running total of Sum and Avg, the same in SQLite's aggregates and in the engine's own
// grouping.

#include "engine/values/dates.h"
#include "engine/values/sqlite_value.h"

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace tolvik::engine {

// Whole numbers add up exactly while they fit 64 bits, as SQLite's sum does; a number with a
// fraction makes the total a double. A total that leaves the numbers (beyond 64 bits while
// whole, an infinity once a double) is the engine's overflow: the totals give nothing.
class NumberTotal {
public:
    // Null is left out; a text argument is read as SQLite reads it as a number.
    void add(sqlite3_value* v) {
        const int type = sqlite3_value_numeric_type(v);
        if (type == SQLITE_NULL) return;
        ++count_;
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_value_int64(v);
            real_ += double(i);
            if (!approximate_ && __builtin_add_overflow(integer_, i, &integer_)) overflow_ = true;
        } else {
            real_ += sqlite3_value_double(v);
            approximate_ = true;
        }
    }

    bool empty() const { return count_ == 0; }

    std::optional<CellView> sum() const {
        if (overflow_ || !std::isfinite(real_)) return std::nullopt;
        return approximate_ ? CellView::ofReal(real_) : CellView::ofInteger(integer_);
    }

    // A sum of dates is a date, which it is only within the type's days.
    std::optional<CellView> dateSum() const {
        const auto total = sum();
        if (!total || !isDateInRange(total->type == SQLITE_INTEGER ? double(total->integer) : total->real))
            return std::nullopt;
        return total;
    }

    std::optional<CellView> average() const {
        if (!std::isfinite(real_)) return std::nullopt;
        return CellView::ofReal(real_ / double(count_));
    }

private:
    sqlite3_int64 count_ = 0;
    sqlite3_int64 integer_ = 0;
    double real_ = 0;
    bool approximate_ = false;  // a number was not whole: the total is real_
    bool overflow_ = false;     // integer_ went beyond 64 bits
};

}  // namespace tolvik::engine
