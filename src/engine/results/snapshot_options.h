#pragma once

// What a statement is read with: the moment its dates stand for and the request to stop.

#include "common/cancel_flag.h"

#include <QDateTime>

#include <optional>

namespace tolvik::engine {

struct SnapshotOptions {
    // The moment Date(), Now() and Time() stand for in the statement; now when not set.
    std::optional<QDateTime> now;
    // Polled while the statement is read; once it holds 1, opening or moving fails with 3059
    // (cancelled) within a few milliseconds. Must outlive the recordset.
    const CancelFlag* cancel = nullptr;
    // Rows are read once, forward, and not kept: MoveFirst and MoveLast after a move fail with
    // 3021. For a reader that only goes forward, such as a statement's rows printed as they come.
    bool forwardOnly = false;
};

}  // namespace tolvik::engine
