#pragma once

// The rows of a bound statement, read forward one at a time.

#include "common/result.h"
#include "mdb/value.h"

namespace tolvik::engine {

// The result rows of a bound statement, read forward one at a time.
class ResultRows {
public:
    virtual ~ResultRows() = default;
    // Moves to the next row: true when there is one.
    virtual Result<bool> step() = 0;
    // Column i of the current row as a value of the given type code.
    virtual mdb::Value column(int i, mdb::TypeCode type) const = 0;
    // Column i of the current row where the rows hold it themselves, valid until the next step:
    // reading it costs no copy. Null where they do not.
    virtual const mdb::Value* heldColumn(int) const { return nullptr; }
    // True for rows that restart() reads again from the start more cheaply than they are kept.
    virtual bool canRestart() const { return false; }
    // Back before the first row; only where canRestart().
    virtual Result<void> restart() { return {}; }
};

}  // namespace tolvik::engine
