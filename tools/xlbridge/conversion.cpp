// One run of the converter: the CSV file's rows into the chosen sheet of the workbook.
#include "conversion.h"

#include "cell_ref.h"
#include "cell_value.h"
#include "converter_errors.h"
#include "csv_text.h"
#include "sheet_cells.h"
#include "workbook.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolvik::xlbridge {

namespace {

Result<void> checkTarget(const QString& path) {
    const QFileInfo target(path);
    const QString suffix = target.suffix().toLower();
    if (suffix == QLatin1String("xls")) return oldBinaryWorkbook(path);
    if (suffix != QLatin1String("xlsx")) return notAnXlsxName(path);
    // The lock files an office suite and Excel leave beside a workbook they have open.
    const QDir folder = target.dir();
    for (const QString& lock : {QStringLiteral(".~lock.%1#").arg(target.fileName()),
                                QStringLiteral("~$%1").arg(target.fileName())})
        if (QFileInfo::exists(folder.filePath(lock))) return workbookOpenElsewhere(path);
    if (target.exists() && !target.isWritable()) return workbookReadOnly(path);
    if (target.exists() && !target.isFile()) return workbookNotAFile(path);
    return {};
}

// Where the new file goes: a workbook reached through a symbolic link is replaced where it
// lies, and the link stays.
QString savedPath(const QString& path) {
    const QFileInfo target(path);
    return target.isSymLink() && target.exists() ? target.canonicalFilePath() : path;
}

// The cells of the block, row by row from the top: the CSV file's lines as far as they are
// written, then, clearing down to the maximum, empty rows.
class BlockRows {
public:
    BlockRows(CsvFile& csv, const ConversionRequest& request, std::int64_t rowsWritten, std::int64_t rowsTouched,
              int width)
        : csv_(csv), request_(request), rowsWritten_(rowsWritten), rowsTouched_(rowsTouched), width_(width) {}

    // Moves to the next row; false past the last.
    Result<bool> next() {
        if (given_ == rowsTouched_) return false;
        values_.assign(request_.clearToMax ? static_cast<size_t>(width_) : 0, EmptyCell{});
        if (given_ < rowsWritten_) {
            if (inBatch_ == batch_.size()) {
                Result<std::vector<CsvRow>> read = csv_.nextRows();
                if (!read) return read.error();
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

    int row() const { return request_.startRow + static_cast<int>(given_) - 1; }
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

// About how much of the sheet's text is made at a time.
constexpr size_t kSheetChunk = size_t{1} << 18;

}  // namespace

Result<ConversionOutcome> convert(const ConversionRequest& request) {
    if (Result<void> usable = checkTarget(request.workbookPath); !usable) return usable.error();
    Result<CsvFile> csv = CsvFile::open(request.csvPath);
    if (!csv) return csv.error();
    const Result<CsvShape> shape = csv->measure(request.maxRows);
    if (!shape) return shape.error();

    ConversionOutcome outcome;
    outcome.rowsWritten = request.maxRows > 0 ? std::min<std::int64_t>(shape->rows, request.maxRows) : shape->rows;
    outcome.rowsLeftOut = shape->rows - outcome.rowsWritten;
    const int width = shape->widest;
    // With clear-to-maximum the block below the data, down to the maximum, is emptied too.
    const std::int64_t rowsTouched = request.clearToMax ? request.maxRows : outcome.rowsWritten;
    if (request.startRow - 1 + rowsTouched > kSheetRows || request.startColumn - 1 + width > kSheetColumns)
        return csvDoesNotFit(shape->rows, width);

    std::unique_ptr<Workbook> workbook;
    if (QFileInfo::exists(request.workbookPath)) {
        Result<std::unique_ptr<Workbook>> opened = Workbook::open(request.workbookPath);
        if (!opened) return opened.error();
        workbook = std::move(*opened);
    } else {
        workbook = Workbook::create();
    }
    Result<std::string> part = workbook->worksheetPart(request.sheet);
    if (!part) return part.error();
    Result<std::string> bytes = workbook->readPart(*part);
    if (!bytes) return bytes.error();
    SheetCells sheet(workbook->sharedStrings(), workbook->cellStyles());
    if (Result<void> loaded = sheet.load(*bytes, *part); !loaded) return loaded.error();
    bytes->clear();
    bytes->shrink_to_fit();

    const int lastRow = request.startRow + static_cast<int>(rowsTouched) - 1;
    if (rowsTouched > 0 && width > 0) {
        const CellRange block{{request.startRow, request.startColumn}, {lastRow, request.startColumn + width - 1}};
        if (Result<void> safe = sheet.checkSharedFormulas(block); !safe) return safe.error();
    }

    // Rows the sheet has are changed in its tree now; the rows below it are written as its
    // part goes into the file.
    BlockRows rows(*csv, request, outcome.rowsWritten, rowsTouched, width);
    Result<bool> pending = rows.next();
    for (; pending && *pending && !sheet.isBelowTheSheet(rows.row()); pending = rows.next())
        sheet.writeRow(rows.row(), request.startColumn, rows.values());
    if (!pending) return pending.error();

    const int writtenColumns = request.clearToMax ? width : shape->widestOfFirst;
    std::optional<CellRange> written;
    if (rowsTouched > 0 && writtenColumns > 0)
        written = CellRange{{request.startRow, request.startColumn}, {lastRow, request.startColumn + writtenColumns - 1}};
    SheetCells::Text text = sheet.text(written, *pending);
    workbook->writePart(*part, [&, stage = 0](std::string& chunk) mutable -> Result<bool> {
        switch (stage) {
        case 0:
            chunk = std::move(text.head);
            stage = 1;
            return true;
        case 1:
            while (*pending && chunk.size() < kSheetChunk) {
                sheet.appendRow(chunk, rows.row(), request.startColumn, rows.values());
                pending = rows.next();
                if (!pending) return pending.error();
            }
            if (!*pending) stage = 2;
            return true;
        default:
            chunk = std::move(text.tail);
            return false;
        }
    });

    if (Result<void> saved = workbook->save(savedPath(request.workbookPath)); !saved) return saved.error();
    outcome.textsShortened = rows.textsShortened();
    return outcome;
}

}  // namespace tolvik::xlbridge
