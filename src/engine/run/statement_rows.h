#pragma once

// Runs a bound statement and gives its rows: grouped by the engine itself or wholly in SQLite.

#include "common/cancel_flag.h"
#include "common/result.h"
#include "engine/bind/binder.h"
#include "engine/bind/catalog.h"
#include "engine/run/result_rows.h"

#include <memory>

namespace tolvik::engine {

// Grouped by the engine itself where the binder planned it and the groups stay few enough to
// hold, otherwise wholly in SQLite. Once `cancel` holds 1, running and stepping fail with 3059.
Result<std::unique_ptr<ResultRows>> run(Catalog& catalog, const BoundStatement& bound,
                                        const CancelFlag* cancel = nullptr);

}  // namespace tolvik::engine
