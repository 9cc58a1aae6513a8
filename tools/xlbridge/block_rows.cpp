// The cells of the block the converter writes, row by row from the top.
#include "block_rows.h"

#include "converter_errors.h"

#include <algorithm>

namespace tolvik::xlbridge {

// Rows before rowsWritten_ come from the CSV file in batches; later rows, up to rowsTouched_, hold
// only the cleared cells. With 3 written and 5 touched, three CSV rows come first, then two blank
// ones.
Result<bool> BlockRows::next() {
    if (given_ == rowsTouched_) return false;
    // With clearing, each row starts as width_ empty cells, so cells past a short line are blanked
    // too.
    values_.assign(request_.clearToMax ? static_cast<size_t>(width_) : 0, EmptyCell{});
    if (given_ < rowsWritten_) {
        if (inBatch_ == batch_.size()) {
            Result<std::vector<CsvRow>> read = csv_.nextRows();
            if (!read) return read.error();
            // An empty batch before all counted rows means the file shrank since it was counted.
            if (read->empty()) return csvChangedWhileRead(request_.csvPath);
            batch_ = std::move(*read);
            inBatch_ = 0;
        }
        const CsvRow& line = batch_[inBatch_++];
        values_.resize(std::max(values_.size(), line.size()), EmptyCell{});
        std::transform(line.begin(), line.end(), values_.begin(), cellValueOf);
        textsShortened_ += std::count_if(values_.begin(), values_.end(), [](const CellValue& value) {
            const auto* text = std::get_if<TextCell>(&value);
            return text != nullptr && text->shortened;
        });
    }
    ++given_;
    return true;
}

}  // namespace tolvik::xlbridge
