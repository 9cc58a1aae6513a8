#pragma once

// Rows of values turned into the stored row format.

#include "common/result.h"
#include "format/long_values.h"
#include "format/table_layout.h"

namespace mkmdb::format {

// Turns rows of values into the stored row format:
//   column count (2) | fixed columns | variable columns | end offset (2) |
//   variable column offsets, last first (2 each) | variable column count (2) | null mask
// The null mask has one bit per column, set when the column holds a value; a Yes/No column
// keeps its value in that bit.
class RowEncoder {
public:
    RowEncoder(const TableLayout& layout, LongValues& longValues);

    // On failure the message names the column and what is wrong with its value.
    tolvik::Result<void> encode(const Row& row, ByteBuffer& out);

private:
    // The stored bytes of a Text, Binary, Memo or OLE object value.
    tolvik::Result<void> variableBytes(const ColumnLayout& col, const Value& value, ByteBuffer& out);

    struct Variable {
        bool present = false;
        ByteBuffer bytes;
    };

    const TableLayout& layout_;
    LongValues& longValues_;
    std::vector<uint8_t> nullMask_;
    std::vector<uint16_t> offsets_;
    std::vector<Variable> variables_;
};

}  // namespace mkmdb::format
