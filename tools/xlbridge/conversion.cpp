// One run of the converter: the CSV file's rows into the chosen sheet of the workbook.
#include "conversion.h"

#include "cell_ref.h"
#include "cell_value.h"
#include "csv_text.h"
#include "sheet_cells.h"
#include "workbook.h"

#include "common/text_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace tolvik::xlbridge {

namespace {

Result<void> checkTarget(const QString& path) {
    const QFileInfo target(path);
    const QString suffix = target.suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return Error{1, QStringLiteral("Excel 97-2003 形式（.xls）のブックには書き込めません。"
                                       "拡張子 .xlsx のファイル名を指定してください: %1").arg(path)};
    if (suffix != QLatin1String("xlsx"))
        return Error{1, QStringLiteral("書き込めるのは拡張子 .xlsx の Excel ブックです: %1").arg(path)};
    // The lock files an office suite and Excel leave beside a workbook they have open.
    const QDir folder = target.dir();
    for (const QString& lock : {QStringLiteral(".~lock.%1#").arg(target.fileName()),
                                QStringLiteral("~$%1").arg(target.fileName())})
        if (QFileInfo::exists(folder.filePath(lock)))
            return Error{1, QStringLiteral("ブックが他のプログラムで開かれています。閉じてからもう一度変換してください: %1").arg(path)};
    if (target.exists() && !target.isWritable())
        return Error{1, QStringLiteral("ブックに書き込む権限がありません: %1").arg(path)};
    if (target.exists() && !target.isFile())
        return Error{1, QStringLiteral("ブックの名前がファイルではありません: %1").arg(path)};
    return {};
}

int widestRow(const std::vector<CsvRow>& rows) {
    size_t widest = 0;
    for (const CsvRow& row : rows) widest = std::max(widest, row.size());
    return static_cast<int>(widest);
}

}  // namespace

Result<ConversionOutcome> convert(const ConversionRequest& request) {
    if (Result<void> usable = checkTarget(request.workbookPath); !usable) return usable.error();
    Result<std::vector<CsvRow>> csv = readCsvFile(request.csvPath);
    if (!csv) return csv.error();

    const int csvRows = static_cast<int>(csv->size());
    ConversionOutcome outcome;
    outcome.rowsWritten = request.maxRows > 0 ? std::min(csvRows, request.maxRows) : csvRows;
    outcome.rowsLeftOut = csvRows - outcome.rowsWritten;
    const int width = widestRow(*csv);
    // With clear-to-maximum the block below the data, down to the maximum, is emptied too.
    const int rowsTouched = request.clearToMax ? request.maxRows : outcome.rowsWritten;
    if (request.startRow - 1 + rowsTouched > kSheetRows || request.startColumn - 1 + width > kSheetColumns)
        return Error{1, QStringLiteral("ＣＳＶファイルの %1 行 %2 列はシートに収まりません（%3 行 %4 列まで）")
                            .arg(csvRows)
                            .arg(width)
                            .arg(kSheetRows)
                            .arg(kSheetColumns)};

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

    const CellRange block{{request.startRow, request.startColumn},
                          {request.startRow + rowsTouched - 1, request.startColumn + width - 1}};
    if (rowsTouched > 0 && width > 0) {
        if (Result<void> safe = sheet.checkSharedFormulas(block); !safe) return safe.error();
    }

    std::vector<CellValue> values;
    for (int i = 0; i < rowsTouched; ++i) {
        values.assign(request.clearToMax ? static_cast<size_t>(width) : 0, EmptyCell{});
        if (i < outcome.rowsWritten) {
            const CsvRow& row = (*csv)[static_cast<size_t>(i)];
            values.resize(std::max(values.size(), row.size()), EmptyCell{});
            std::transform(row.begin(), row.end(), values.begin(), cellValueOf);
            outcome.textsShortened += static_cast<int>(std::count_if(values.begin(), values.end(), [](const CellValue& value) {
                const auto* text = std::get_if<TextCell>(&value);
                return text != nullptr && text->shortened;
            }));
        }
        sheet.writeRow(request.startRow + i, request.startColumn, values);
    }
    workbook->writePart(*part, sheet.xml());

    Result<QByteArray> saved = workbook->save();
    if (!saved) return saved.error();
    if (Result<void> written = writeFileAtomically(request.workbookPath, *saved); !written) return written.error();
    return outcome;
}

}  // namespace tolvik::xlbridge
