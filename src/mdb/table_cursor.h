#pragma once

// One pass over the rows of a table, page by page as its usage map marks them.

#include "mdb/libmdb_handles.h"
#include "mdb/page_file.h"
#include "mdb/row_layout.h"

#include <mdbtools.h>

#include <optional>
#include <vector>

namespace tolvik::mdb {

// One pass over a table: the pages its usage map marks, read a run at a time, and libmdb's
// handle (its page buffer is where rows are cracked), the table definition and the fields of
// the row last cracked. Rows are cracked here rather than fetched through libmdb so that Null
// and empty text stay apart and a damaged row is a step of its own (libmdb prints a warning on
// standard error and goes on); pages are read here because libmdb reads each one with several
// system calls and a large table's map page again for every data page.
class TableCursor {
public:
    enum class Step { Row, End, Damaged };

    TableCursor(MdbHandlePtr handle, MdbTableDefPtr table);

    // Moves to the next row that is not deleted. Damaged when the usage map names a page
    // outside the file or one that is not a data page of this table, or when a row lies outside
    // its page: the table would otherwise look short. Damaged stays the answer from then on.
    Step advance(const PageFile& pages);

    const MdbTableDef& table() const { return *table_; }
    const MdbField& field(int column) const { return cracked_[static_cast<size_t>(column)]; }
    // The bytes of a column's value in the current row, or null when they lie outside the page.
    const unsigned char* bytes(int column) const;

private:
    Step nextPage(const PageFile& pages);
    // Reads `page` into libmdb's page buffer; false unless it is in the file and is a data page
    // of this table.
    bool loadPage(const PageFile& pages, uint32_t page);
    bool crackJet3(int start, int length);
    Step damaged();

    MdbHandlePtr handle_;
    MdbTableDefPtr table_;
    std::optional<RowLayout> layout_;  // of a Jet 4 table; Jet 3 rows are taken apart by crackJet3()
    std::vector<MdbField> cracked_;
    bool started_ = false;
    bool damaged_ = false;
    std::vector<uint32_t> pages_;  // marked in the usage map, in file order
    size_t nextPage_ = 0;
    std::vector<unsigned char> run_;  // pages read ahead with one call
    uint32_t runFirst_ = 0;
    uint32_t runCount_ = 0;
    unsigned rows_ = 0;  // on the current page
    unsigned row_ = 0;
};

}  // namespace tolvik::mdb
