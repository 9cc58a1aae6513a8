// Reading a table's pages in runs and cracking its rows.

#include "table_cursor.h"

#include "mdb/usage_map.h"

#include <QtEndian>

#include <cstring>

namespace tolvik::mdb {

namespace {

constexpr unsigned char kDataPage = 0x01;
constexpr int kDeletedRow = 0x4000;
constexpr int kOffsetMask = 0x1fff;
// Pages read with one call when the table's pages follow each other in the file.
constexpr uint32_t kRunPages = 32;

}  // namespace

TableCursor::TableCursor(MdbHandlePtr handle, MdbTableDefPtr table)
    : handle_(std::move(handle)), table_(std::move(table)), cracked_(table_->num_cols) {
    if (!IS_JET3(handle_.get())) layout_.emplace(*table_);
}

TableCursor::Step TableCursor::advance(const PageFile& pages) {
    MdbHandle* mdb = handle_.get();
    if (damaged_) return Step::Damaged;
    if (!started_) {
        started_ = true;
        auto marked = usageMapPages(pages, static_cast<const unsigned char*>(table_->usage_map),
                                    static_cast<int>(table_->map_sz));
        if (!marked) return damaged();
        pages_ = std::move(*marked);
        run_.resize(static_cast<size_t>(kRunPages) * static_cast<size_t>(pages.pageSize()));
    }
    for (;;) {
        if (row_ >= rows_) {
            if (const Step step = nextPage(pages); step != Step::Row) return step;
            continue;
        }
        const int row = static_cast<int>(row_++);
        int start = 0;
        size_t length = 0;
        const bool found = mdb_find_row(mdb, row, &start, &length) == 0 && length > 0;
        if (start & kDeletedRow) continue;
        // A row that lies outside its page or cannot be cracked is lost data, not a row to skip.
        if (!found) return damaged();
        const bool cracked = layout_ ? layout_->crack(mdb->pg_buf, mdb->fmt->pg_size, start & kOffsetMask, length,
                                                      cracked_.data())
                                     : mdb_crack_row(table_.get(), start & kOffsetMask, length, cracked_.data()) >= 0;
        if (!cracked) return damaged();
        return Step::Row;
    }
}

TableCursor::Step TableCursor::damaged() {
    damaged_ = true;
    return Step::Damaged;
}

// Loads the next of the table's data pages into libmdb's page buffer; Row when there is one.
TableCursor::Step TableCursor::nextPage(const PageFile& pages) {
    if (nextPage_ == pages_.size()) return Step::End;
    if (!loadPage(pages, pages_[nextPage_++])) return damaged();
    const int rowCountOffset = handle_->fmt->row_count_offset;
    row_ = 0;
    rows_ = qFromLittleEndian<uint16_t>(handle_->pg_buf + rowCountOffset);
    if (rowCountOffset + 2 + 2 * static_cast<int>(rows_) > pages.pageSize()) return damaged();
    return Step::Row;
}

bool TableCursor::loadPage(const PageFile& pages, uint32_t page) {
    const size_t pageSize = static_cast<size_t>(pages.pageSize());
    if (page < runFirst_ || page >= runFirst_ + runCount_) {
        // Read on only as far as the last page of the table within reach.
        uint32_t last = page;
        for (size_t i = nextPage_; i < pages_.size() && pages_[i] < page + kRunPages; ++i) last = pages_[i];
        runFirst_ = page;
        runCount_ = pages.readRun(page, last - page + 1, run_.data());
        if (runCount_ == 0) return false;
    }
    unsigned char* buffer = handle_->pg_buf;
    std::memcpy(buffer, run_.data() + (page - runFirst_) * pageSize, pageSize);
    // The engine marks a page in the map only while it holds rows of the table: any other page
    // there means the rows the map promises are lost.
    return buffer[0] == kDataPage && qFromLittleEndian<uint32_t>(buffer + 4) == table_->entry->table_pg;
}

const unsigned char* TableCursor::bytes(int column) const {
    const MdbField& f = field(column);
    if (f.start < 0 || f.siz < 0 || f.start + f.siz > handle_->fmt->pg_size) return nullptr;
    return handle_->pg_buf + f.start;
}

}  // namespace tolvik::mdb
