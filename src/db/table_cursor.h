#pragma once

#include "db/access_file.h"
#include "db/page_file.h"

#include <mdbtools.h>

#include <vector>

namespace tolvik::db {

// libmdb's state for one pass over a table: a handle of its own (so that passes do not share a
// page buffer), the table definition and the fields of the row last cracked. Rows are cracked
// here rather than fetched through libmdb so that Null and empty text stay apart.
class TableCursor {
public:
    enum class Step { Row, End, Damaged };

    TableCursor(MdbHandlePtr handle, MdbTableDefPtr table);

    // Moves to the next row that is not deleted. Damaged when the page map points outside the
    // file: libmdb would end the pass quietly and the table would look short.
    Step advance(const PageFile& pages);

    const MdbTableDef& table() const { return *table_; }
    const MdbField& field(int column) const { return cracked_[static_cast<size_t>(column)]; }
    // The bytes of a column's value in the current row, or null when they lie outside the page.
    const unsigned char* bytes(int column) const;

private:
    bool nextPage();

    MdbHandlePtr handle_;
    MdbTableDefPtr table_;
    std::vector<MdbField> cracked_;
    bool started_ = false;
    bool finished_ = false;
    unsigned row_ = 0;
};

}  // namespace tolvik::db
