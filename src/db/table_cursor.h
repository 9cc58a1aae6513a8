#pragma once

#include "db/access_file.h"

#include <mdbtools.h>

#include <vector>

namespace tolvik::db {

// libmdb's state for one pass over a table: a handle of its own (so that passes do not share a
// page buffer), the table definition and the fields of the row last cracked.
struct TableCursor {
    MdbHandlePtr handle;
    MdbTableDefPtr table;
    std::vector<MdbField> cracked;
    std::vector<int> scales;  // of the Decimal columns
    bool started = false;
    bool finished = false;
    unsigned row = 0;
};

}  // namespace tolvik::db
