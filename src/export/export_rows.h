#pragma once

// The opened statement as the export reads it.

#include "common/result.h"
#include "mdb/value.h"

#include <QString>

#include <cstdint>

namespace tolvik::exporting {

// The opened statement as the export reads it: the engine's snapshot in the program, a table
// of values in tests. A move fails only when the rows cannot be read (a damaged table) or the
// run's cancel stopped the read (3059); an empty result is no error.
class ExportRows {
public:
    virtual ~ExportRows() = default;
    // Fetches to the end so that recordCount() is the full count.
    virtual Result<void> moveLast() = 0;
    virtual int64_t recordCount() const = 0;
    virtual Result<void> moveFirst() = 0;
    virtual bool eof() const = 0;
    virtual Result<void> moveNext() = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int position) const = 0;
    // The current record's value; valid until the next move.
    virtual const mdb::Value& value(int position) = 0;
    virtual void close() = 0;
};

}  // namespace tolvik::exporting
