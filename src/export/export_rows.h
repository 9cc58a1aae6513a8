#pragma once

#include "mdb/value.h"

#include <QString>

#include <cstdint>

namespace tolvik::exporting {

// The opened statement as the export reads it: the engine's snapshot in the program, a table
// of values in tests.
class ExportRows {
public:
    virtual ~ExportRows() = default;
    // Fetches to the end so that recordCount() is the full count.
    virtual void moveLast() = 0;
    virtual int64_t recordCount() const = 0;
    virtual void moveFirst() = 0;
    virtual bool eof() const = 0;
    virtual void moveNext() = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int position) const = 0;
    // The current record's value; valid until the next move.
    virtual const db::Value& value(int position) = 0;
    virtual void close() = 0;
};

}  // namespace tolvik::exporting
