#pragma once

// What a statement is read with: the moment its dates stand for and the request to stop.

#include "common/cancel_flag.h"

#include <QDateTime>

#include <optional>

namespace tolvik::db {

struct SnapshotOptions {
    // The moment Date(), Now() and Time() stand for in the statement; now when not set.
    std::optional<QDateTime> now;
    // Polled while the statement is read; once it holds 1, opening or moving fails with 3059
    // (cancelled) within a few milliseconds. Must outlive the recordset.
    const CancelFlag* cancel = nullptr;
};

}  // namespace tolvik::db
