#pragma once

#include "common/cancel_flag.h"
#include "common/result.h"
#include "engine/binder.h"
#include "mdb/value.h"

#include <memory>

namespace tolvik::db::sqlite {

// The result rows of a bound statement, read forward one at a time.
class ResultRows {
public:
    virtual ~ResultRows() = default;
    // Moves to the next row: true when there is one.
    virtual Result<bool> step() = 0;
    // Column i of the current row as a value of the given type code.
    virtual Value column(int i, TypeCode type) const = 0;
};

// Runs a bound statement: grouped by the engine itself where the binder planned it and the
// groups stay few enough to hold, otherwise wholly in SQLite. Once `cancel` holds 1, running
// and stepping fail with 3059.
Result<std::unique_ptr<ResultRows>> run(jet::Catalog& catalog, const jet::BoundStatement& bound,
                                        const CancelFlag* cancel = nullptr);

}  // namespace tolvik::db::sqlite
