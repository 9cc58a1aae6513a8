#pragma once

// An exact sum of Currency values in 128 bits.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tolvik::db::sqlite {

// An exact sum of Currency values: each is a whole number of ten-thousandths, and the total is
// kept in 128 bits so that no partial sum overflows. Trivial, so that SQLite's zeroed aggregate
// memory is an empty sum.
struct CurrencySum {
    __int128 total;
    bool any;

    void add(double value) {
        total += std::llround(value * 10000.0);
        any = true;
    }
    bool overflows() const {
        const __int128 limit = __int128(std::numeric_limits<int64_t>::max());
        return total > limit || total < -limit;
    }
    // The total as the double it is handed on as, which holds four decimals exactly up to
    // 10^11; only when it does not overflow.
    double value() const {
        const int64_t t = int64_t(total);
        return double(t / 10000) + double(t % 10000) / 10000.0;
    }
};

}  // namespace tolvik::db::sqlite
