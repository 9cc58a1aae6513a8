// Taking a Jet 4 row apart by the places its table's definition gives.

#include "row_layout.h"

namespace tolvik::mdb {

namespace {

unsigned le16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

}  // namespace

RowLayout::RowLayout(const MdbTableDef& table) : hasVarColumns_(table.num_var_cols > 0) {
    for (guint i = 0; i < table.num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        columns_.push_back(Column{col->is_fixed != 0, col->col_num, col->fixed_offset, col->col_size, col->var_col_num});
    }
}

// The bounds and the unsigned arithmetic are libmdb's, so that a damaged row is refused, or
// read, just as it would be there.
bool RowLayout::crack(const unsigned char* page, int pageSize, int start, size_t size, MdbField* fields) {
    const unsigned rowStart = unsigned(start);
    const unsigned rowEnd = unsigned(rowStart + size - 1);
    const unsigned rowColumns = le16(page + rowStart);
    const unsigned maskSize = (rowColumns + 7) / 8;
    if (maskSize + 1 >= rowEnd) return false;
    const size_t nullMask = rowEnd - maskSize + 1;
    unsigned rowVarColumns = 0;
    if (hasVarColumns_) {
        rowVarColumns = le16(page + rowEnd - maskSize - 1);
        if (maskSize + 3 + rowVarColumns * 2 + 2 > rowEnd) return false;
        varOffsets_.resize(size_t(rowVarColumns) + 1);
        for (unsigned i = 0; i <= rowVarColumns; ++i) varOffsets_[i] = le16(page + rowEnd - maskSize - 3 - i * 2);
    }
    const unsigned rowFixedColumns = rowColumns - rowVarColumns;
    unsigned fixedFound = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        MdbField& field = fields[i];
        field.colnum = int(i);
        field.is_fixed = column.fixed ? 1 : 0;
        // A bit beyond the page (a column the row is too short to hold) reads as Null.
        const size_t maskByte = nullMask + size_t(column.number / 8);
        field.is_null = maskByte < size_t(pageSize) && (page[maskByte] & (1 << (column.number % 8))) ? 0 : 1;
        unsigned columnStart = 0;
        if (column.fixed && fixedFound < rowFixedColumns) {
            columnStart = unsigned(column.fixedOffset) + 2;
            field.siz = column.size;
            ++fixedFound;
        } else if (!column.fixed && column.varIndex < rowVarColumns) {
            columnStart = varOffsets_[column.varIndex];
            field.siz = int(varOffsets_[column.varIndex + 1] - columnStart);
        } else {
            field.start = 0;
            field.value = nullptr;
            field.siz = 0;
            field.is_null = 1;
            continue;
        }
        field.start = int(rowStart + columnStart);
        field.value = const_cast<unsigned char*>(page) + rowStart + columnStart;
        if (size_t(field.start + field.siz) > rowStart + size) return false;
    }
    return true;
}

}  // namespace tolvik::mdb
