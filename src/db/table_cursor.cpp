/*
 * Walks one table's rows with libmdb page by page, skipping deleted and unreadable row slots and
 * leaving each kept row's fields cracked for field() and bytes(). advance() must run before any
 * field is read. bytes() reads straight from the handle's page buffer, which later advance() calls
 * refill.
 */
#include "table_cursor.h"

namespace tolvik::db {

namespace {

// Flag and mask over a row's start offset: with start 0x4123 the row is skipped, and with 0x2100
// the row is cracked at offset 0x100.
constexpr int kDeletedRow = 0x4000;
constexpr int kOffsetMask = 0x1fff;

}  // namespace

TableCursor::TableCursor(MdbHandlePtr handle, MdbTableDefPtr table)
    : handle_(std::move(handle)), table_(std::move(table)), cracked_(table_->num_cols) {
    mdb_rewind_table(table_.get());
}

TableCursor::Step TableCursor::advance(const PageFile& pages) {
    if (finished_) return Step::End;
    MdbHandle* mdb = handle_.get();
    auto endOfPages = [&] {
        finished_ = true;
        // After the last page, asks the usage map for a page after the current one: a positive
        // page number that the file does not hold turns the end into Damaged.
        const gint32 wanted = mdb_map_find_next(mdb, table_->usage_map, static_cast<unsigned>(table_->map_sz),
                                                table_->cur_phys_pg);
        return wanted > 0 && !pages.contains(static_cast<uint32_t>(wanted)) ? Step::Damaged : Step::End;
    };
    if (!started_) {
        started_ = true;
        if (!mdb_read_next_dpg(table_.get())) return endOfPages();
    }
    const int rowCountOffset = mdb->fmt->row_count_offset;
    for (;;) {
        const unsigned rows = static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, rowCountOffset));
        if (row_ >= rows) {
            row_ = 0;
            if (!mdb_read_next_dpg(table_.get())) return endOfPages();
            continue;
        }
        const int row = static_cast<int>(row_++);
        int start = 0;
        size_t length = 0;
        // Row slots with no location or no length are passed over, not reported.
        if (mdb_find_row(mdb, row, &start, &length) == -1 || length == 0) continue;
        if (start & kDeletedRow) continue;
        if (mdb_crack_row(table_.get(), start & kOffsetMask, length, cracked_.data()) < 0) continue;
        return Step::Row;
    }
}

const unsigned char* TableCursor::bytes(int column) const {
    const MdbField& f = field(column);
    // With pg_size 4096, a field at start 4090 with siz 10 runs past the page and gives null.
    if (f.start < 0 || f.siz < 0 || f.start + f.siz > handle_->fmt->pg_size) return nullptr;
    return handle_->pg_buf + f.start;
}

}  // namespace tolvik::db
