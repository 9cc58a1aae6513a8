// The cells of the block the converter writes, row by row from the top: the CSV file's lines as
// far as they are written, then, clearing down to the maximum, empty rows.
#pragma once

#include "cell_value.h"
#include "command_line.h"
#include "csv_text.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tolvik::xlbridge {

class BlockRows {
public:
    BlockRows(CsvFile& csv, const ConversionRequest& request, std::int64_t rowsWritten, std::int64_t rowsTouched,
              int width)
        : csv_(csv), request_(request), rowsWritten_(rowsWritten), rowsTouched_(rowsTouched), width_(width) {}

    // Moves to the next row; false past the last.
    Result<bool> next();

    int row() const { return request_.startRow + static_cast<int>(given_) - 1; }
    int firstColumn() const { return request_.startColumn; }
    std::span<const CellValue> values() const { return values_; }
    std::int64_t textsShortened() const { return textsShortened_; }

private:
    CsvFile& csv_;
    const ConversionRequest& request_;
    const std::int64_t rowsWritten_;
    const std::int64_t rowsTouched_;
    const int width_;
    std::vector<CsvRow> batch_;
    size_t inBatch_ = 0;
    std::vector<CellValue> values_;  // they view the batch's text
    std::int64_t given_ = 0;
    std::int64_t textsShortened_ = 0;
};

}  // namespace tolvik::xlbridge
