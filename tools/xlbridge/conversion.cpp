// One run of the converter: the CSV file's rows into the chosen sheet of the workbook.
#include "conversion.h"

#include "block_rows.h"
#include "cell_ref.h"
#include "converter_errors.h"
#include "csv_text.h"
#include "sheet_rewriter.h"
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
    Result<ByteSource> oldSheet = workbook->streamPart(*part);
    if (!oldSheet) return oldSheet.error();

    const int lastRow = request.startRow + static_cast<int>(rowsTouched) - 1;
    std::optional<CellRange> block;
    if (rowsTouched > 0 && width > 0)
        block = CellRange{{request.startRow, request.startColumn}, {lastRow, request.startColumn + width - 1}};
    const int writtenColumns = request.clearToMax ? width : shape->widestOfFirst;
    std::optional<CellRange> written;
    if (rowsTouched > 0 && writtenColumns > 0)
        written = CellRange{{request.startRow, request.startColumn}, {lastRow, request.startColumn + writtenColumns - 1}};

    // The old sheet is read while the new one is written, in the archive's turn for it.
    BlockRows rows(*csv, request, outcome.rowsWritten, rowsTouched, width);
    SheetRewriter sheet(XmlStream(std::move(*oldSheet), *part), rows, workbook->sharedStrings(),
                        workbook->cellStyles(), block, written);
    workbook->writePart(*part, [&](std::string& chunk) -> Result<bool> {
        while (chunk.size() < kSheetChunk) {
            Result<bool> more = sheet.next(chunk);
            if (!more || !*more) return more;
        }
        return true;
    });

    if (Result<void> saved = workbook->save(savedPath(request.workbookPath)); !saved) return saved.error();
    outcome.textsShortened = rows.textsShortened();
    return outcome;
}

}  // namespace tolvik::xlbridge
