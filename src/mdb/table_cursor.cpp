// Reading a table's pages in runs and cracking its rows.

#include "table_cursor.h"

#include "mdb/usage_map.h"

#include <QtEndian>

#include <cstring>
#include <optional>

namespace tolvik::mdb {

namespace {

constexpr unsigned char kDataPage = 0x01;
constexpr int kDeletedRow = 0x4000;
constexpr int kOffsetMask = 0x1fff;
// Pages read with one call when the table's pages follow each other in the file.
constexpr uint32_t kRunPages = 32;

// Where each variable-length column's bytes begin in a Jet 3 row, relative to the row, and one
// more entry where the last ends; nothing when the table of positions does not fit in the row.
// (`end` is the offset of the row's last byte on the page, `nullMask` the bytes of its null
// mask.) The positions are bytes in front of the null mask, with a table of jumps saying after
// which column 256 more is to be added.
std::optional<std::vector<int>> jet3VariableOffsets(const unsigned char* page, int start, int end, int nullMask) {
    std::vector<int> offsets;
    const int count = page[end - nullMask];
    const int length = end - start + 1;
    int jumps = (length - 1) / 256;
    const int table = end - nullMask - jumps - 1;
    if (table - count < start + 1) return std::nullopt;
    // The last jump may be a filler the format leaves when the row just passes a multiple of 256.
    if ((table - start - count) / 256 < jumps) --jumps;
    int used = 0;
    for (int i = 0; i <= count; ++i) {
        while (used < jumps && i == page[end - nullMask - used - 1]) ++used;
        offsets.push_back(page[table - i] + used * 256);
    }
    return offsets;
}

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
                                     : crackJet3(start & kOffsetMask, static_cast<int>(length));
        if (!cracked) return damaged();
        return Step::Row;
    }
}

// Finds every column's bytes in the Jet 3 row at [start, start + length) of the page in
// libmdb's buffer, as libmdb's own cracking does but without its messages on standard error;
// false when any part of the row, a column's bytes included, would lie outside the row. A column
// the row does not hold (added to the table after the row was written) reads as Null.
bool TableCursor::crackJet3(int start, int length) {
    constexpr int countSize = 1;
    const unsigned char* page = handle_->pg_buf;
    if (length < countSize) return false;
    const int columns = page[start];
    const int nullMask = (columns + 7) / 8;
    const int end = start + length - 1;
    if (length < countSize + nullMask) return false;
    std::vector<int> offsets;
    if (table_->num_var_cols > 0) {
        auto found = jet3VariableOffsets(page, start, end, nullMask);
        if (!found) return false;
        offsets = std::move(*found);
    }
    const int fixedColumns = columns - (offsets.empty() ? 0 : static_cast<int>(offsets.size()) - 1);
    if (fixedColumns < 0) return false;
    int fixedFound = 0;
    for (guint i = 0; i < table_->num_cols; ++i) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table_->columns, i));
        MdbField& field = cracked_[i];
        field = MdbField{};
        field.colnum = static_cast<int>(i);
        field.is_fixed = column->is_fixed ? 1 : 0;
        const bool held = column->col_num < columns;
        field.is_null = !(held && page[end - nullMask + 1 + column->col_num / 8] & (1u << (column->col_num % 8)));
        if (held && column->is_fixed && fixedFound < fixedColumns) {
            field.start = start + countSize + column->fixed_offset;
            field.siz = column->col_size;
            ++fixedFound;
        } else if (const size_t at = column->var_col_num; held && !column->is_fixed && at + 1 < offsets.size()) {
            field.start = start + offsets[at];
            field.siz = offsets[at + 1] - offsets[at];
        } else {
            field.is_null = 1;
            continue;
        }
        if (field.siz < 0 || field.start < start || field.start + field.siz > start + length) return false;
        field.value = handle_->pg_buf + field.start;
    }
    return true;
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
