// Checks the conversion settings in their order and runs the converter.

#include "desktop/excel_conversion.h"

#include "common/number_text.h"
#include "desktop/converter_command.h"
#include "desktop/env_sub.h"

#include <algorithm>

namespace tolvik::desktop {

namespace {

// The boxes take at most five digits, so their values fit; anything beyond is refused first.
int boxValue(const QString& text) {
    // Clamping before the cast keeps a long run of digits from overflowing int: 123456 becomes
    // 99999, which still fails every limit below, and any negative becomes -1, which the column
    // and row checks refuse as under 1.
    return static_cast<int>(std::clamp(leadingNumber(text), -1.0, 99999.0));
}

// The end of a long report is where a program says what finally went wrong.
QString lastLines(const QString& text, int count) {
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    if (lines.size() > count) lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\r'));
}

constexpr int kReportedErrorLines = 12;

}  // namespace

// An empty box is refused before leadingNumber is asked, so the answer does not rest on how an
// empty text is read.
bool clearAllowed(const QString& maximumText) {
    return !maximumText.isEmpty() && leadingNumber(maximumText) != 0;
}

// Refusals are returned in the order checked, so only the first bad box is reported; the range
// checks run before the later stores, and the 1-or-more checks run after them, so a column of 0 is
// left stored when refused.
std::optional<ConversionRefusal> storeConversionEntries(const ConversionEntries& entries, app::AppState& state) {
    state.ExcelFile = entries.excelFile;
    const int column = boxValue(entries.startCol);
    const int row = boxValue(entries.startRow);
    const int maximum = boxValue(entries.maximum);
    if (column > 255) return ConversionRefusal{QStringLiteral("列番号は255以下を入力してください"), ConversionBox::StartCol};
    if (row > 9999) return ConversionRefusal{QStringLiteral("行番号は9999以下を入力してください"), ConversionBox::StartRow};
    if (maximum > 16383)
        return ConversionRefusal{QStringLiteral("最大レコード数は16383以下を入力してください"), ConversionBox::Maximum};
    state.SheetName = entries.sheet;
    // The casts cannot wrap: after the checks above each value lies between -1 and 16383.
    state.StartRow = static_cast<int16_t>(row);
    state.StartCol = static_cast<int16_t>(column);
    state.ExcelMaxRows = static_cast<int16_t>(maximum);
    state.ClearToMax = entries.clear ? 1 : 0;
    if (state.StartCol <= 0) return ConversionRefusal{QStringLiteral("列は１以上を指定してください"), ConversionBox::StartCol};
    if (state.StartRow <= 0) return ConversionRefusal{QStringLiteral("行は１以上を指定してください"), ConversionBox::StartRow};
    return std::nullopt;
}

// RunAndWait blocks on the worker; no end means the converter never started (code -1), a crash
// also gives -1, otherwise the converter's own exit code is the error code, with at most the last
// 12 lines of its standard error appended.
Result<void> runConverter(Launcher& launcher, const app::AppState& state, const QString& csvFile, Worker& worker) {
    const ConverterCommand command = converterCommand(state, csvFile);
    const auto end = RunAndWait(launcher, command.program, command.arguments, worker);
    if (!end)
        return Error{-1, QStringLiteral("変換プログラムを起動できませんでした。\r") + command.program};
    if (end->succeeded()) return {};
    QString message = end->crashed ? QStringLiteral("変換処理が異常終了しました。")
                                   : QStringLiteral("変換処理に失敗しました（終了コード %1）。").arg(end->exitCode);
    const QString report = lastLines(end->standardError, kReportedErrorLines);
    if (!report.isEmpty()) message += QLatin1Char('\r') + report;
    return Error{end->crashed ? -1 : end->exitCode, message};
}

}  // namespace tolvik::desktop
