#pragma once

// Where each column's value lies in a row of a table's data page.

#include "mdb/libmdb_handles.h"

#include <cstddef>
#include <vector>

namespace tolvik::mdb {

// Takes a row of the Jet 4 format apart into its fields exactly as libmdb's mdb_crack_row does,
// refusing the same rows, without its allocation and option look-ups for every row: each
// column's place is taken from the definition once. Rows of the Jet 3 format, whose offsets
// carry a table of jumps, are taken apart by TableCursor, which prints nothing where libmdb's
// mdb_crack_row warns on standard error.
class RowLayout {
public:
    explicit RowLayout(const MdbTableDef& table);

    // Fills `fields` (one for each column of the table) from the row at [start, start + size) of
    // `page`, which holds `pageSize` bytes; false when the row cannot be taken apart.
    bool crack(const unsigned char* page, int pageSize, int start, size_t size, MdbField* fields);

private:
    struct Column {
        bool fixed = false;
        int number = 0;  // the column's bit in the row's null mask
        int fixedOffset = 0;
        int size = 0;
        unsigned varIndex = 0;  // among the row's variable offsets
    };
    std::vector<Column> columns_;
    bool hasVarColumns_ = false;
    std::vector<unsigned> varOffsets_;  // of the row last taken apart
};

}  // namespace tolvik::mdb
