// Every way a conversion can fail, in one table.
#include "converter_errors.h"

#include "cell_ref.h"

namespace tolvik::xlbridge {

namespace {

// Every failure built here except the command line's ends with exit code 1, the code that promises
// the workbook is as it was.
Error notWritten(const QString& message) { return Error{kNotWritten, message}; }

// Rounds up to whole mebibytes, so a nonzero size never shows as 0: 1 byte gives 1, 1048576 gives
// 1, 1048577 gives 2, and 0 gives 0.
QString megabytes(std::uint64_t bytes) { return QString::number((bytes + (1u << 20) - 1) >> 20); }

}  // namespace

QString usageText() {
    return QStringLiteral(
        "使い方: XLBRIDGE.EXE ＣＳＶファイル Ｅｘｃｅｌファイル(.xlsx) [-Sheet:番号またはシート名] "
        "[-Row:行] [-Col:列] [-Max:最大行 [-Clear]] [-NoDisp] [-NoSave]");
}

// The only error with exit code 2; the reason comes first, then a line break, then the usage text.
Error commandLineError(const QString& reason) { return Error{kUsage, reason + QLatin1Char('\n') + usageText()}; }

Error csvNotOpened(const QString& path, const QString& reason) {
    return notWritten(QStringLiteral("ＣＳＶファイルを開けません: %1 (%2)").arg(path, reason));
}

Error csvNotAFile(const QString& path) {
    return notWritten(QStringLiteral("ＣＳＶファイルの名前が通常のファイルではありません（デバイス、パイプ、フォルダなど）: %1").arg(path));
}

Error csvNotRead(const QString& path, const QString& reason) {
    return notWritten(QStringLiteral("ＣＳＶファイルを読めません: %1 (%2)").arg(path, reason));
}

// Each chained arg() fills the lowest-numbered placeholder still open, so the calls must come in
// the order %1, %2, %3. The numbers go one call each because the several-argument arg() takes only
// strings. The limit is given in bytes and shown rounded up: 64 << 20 shows as 64.
Error csvLineTooLong(const QString& path, qint64 line, qint64 limitBytes) {
    return notWritten(QStringLiteral("ＣＳＶファイルの %1 行目が %2 MB を超えています。ＣＳＶファイルではないようです: %3")
                          .arg(line)
                          .arg(megabytes(static_cast<std::uint64_t>(limitBytes)))
                          .arg(path));
}

Error csvChangedWhileRead(const QString& path) {
    return notWritten(QStringLiteral("ＣＳＶファイルが変換の途中で短くなりました: %1").arg(path));
}

// The sheet's own limits, kSheetRows and kSheetColumns, are put beside the CSV file's size, so the
// message shows both the block and the most a sheet holds.
Error csvDoesNotFit(qint64 rows, qint64 columns) {
    return notWritten(QStringLiteral("ＣＳＶファイルの %1 行 %2 列はシートに収まりません（%3 行 %4 列まで）")
                          .arg(rows)
                          .arg(columns)
                          .arg(kSheetRows)
                          .arg(kSheetColumns));
}

Error oldBinaryWorkbook(const QString& path) {
    return notWritten(QStringLiteral("Excel 97-2003 形式（.xls）のブックには書き込めません。"
                                     "拡張子 .xlsx のファイル名を指定してください: %1")
                          .arg(path));
}

Error notAnXlsxName(const QString& path) {
    return notWritten(QStringLiteral("書き込めるのは拡張子 .xlsx の Excel ブックです: %1").arg(path));
}

Error workbookOpenElsewhere(const QString& path) {
    return notWritten(QStringLiteral("ブックが他のプログラムで開かれています。閉じてからもう一度変換してください: %1").arg(path));
}

Error workbookReadOnly(const QString& path) {
    return notWritten(QStringLiteral("ブックに書き込む権限がありません: %1").arg(path));
}

Error workbookNotAFile(const QString& path) {
    return notWritten(QStringLiteral("ブックの名前がファイルではありません: %1").arg(path));
}

Error workbookUnreadable(const QString& path, const QString& reason) {
    return notWritten(QStringLiteral("Ｅｘｃｅｌファイルを読めません。壊れているか、.xlsx 形式ではありません: %1 (%2)").arg(path, reason));
}

// partNotReadable and partSizeImpossible come through here, so their text sits inside this one's
// brackets.
Error workbookDamaged(const QString& detail) {
    return notWritten(QStringLiteral("Ｅｘｃｅｌファイルが壊れています（%1）").arg(detail));
}

Error partMissing(const QString& part) { return notWritten(QStringLiteral("ブックに %1 がありません").arg(part)); }

Error partNotReadable(const QString& part) { return workbookDamaged(QStringLiteral("%1 を読めません").arg(part)); }

// Both sizes are shown in rounded-up megabytes, so a part just past the limit can read as one
// megabyte more than it.
Error partTooLarge(const QString& part, std::uint64_t claimed, std::uint64_t limit) {
    return notWritten(QStringLiteral("ブックの %1 は展開すると %2 MB になり、読める大きさ（%3 MB）を超えています")
                          .arg(part, megabytes(claimed), megabytes(limit)));
}

// The stored size is shown in bytes and the unpacked size in megabytes; mostPerByte is shown as
// given.
Error partTooDense(const QString& part, std::uint64_t claimed, std::uint64_t stored, std::uint64_t mostPerByte) {
    return notWritten(QStringLiteral("ブックの %1 は格納された %2 バイトから %3 MB に展開されます。"
                                     "%4 倍を超えて展開される大きな部分は読みません")
                          .arg(part)
                          .arg(stored)
                          .arg(megabytes(claimed))
                          .arg(mostPerByte));
}

// Both sizes are shown in bytes, unrounded, since the point is that one cannot come from the
// other.
Error partSizeImpossible(const QString& part, std::uint64_t claimed, std::uint64_t stored) {
    return workbookDamaged(QStringLiteral("%1 の大きさ %2 バイトは、格納された %3 バイトから展開できる大きさを超えています")
                               .arg(part)
                               .arg(claimed)
                               .arg(stored));
}

Error notAWorksheet(const QString& sheet) {
    return notWritten(QStringLiteral("ワークシートではないシートには書き込めません: %1").arg(sheet));
}

Error badSheetName(const QString& name) {
    return notWritten(QStringLiteral("シート名にできない名前です: %1（31 文字まで、: \\ / ? * [ ] と制御文字は使えません）").arg(name));
}

// The block and the cells arrive as text already, so arg(a, b, c) fills %1 to %3 in one call.
Error sharedFormulaInBlock(const QString& block, const QString& cell, const QString& shared) {
    return notWritten(QStringLiteral("書き込む範囲 %1 にあるセル %2 の数式は %3 のセルで共有されています。"
                                     "書き込むと共有先の数式が壊れるため、書き込みませんでした")
                          .arg(block, cell, shared));
}

Error workbookNotAssembled(const QString& reason) {
    return notWritten(QStringLiteral("Ｅｘｃｅｌファイルを組み立てられません (%1)").arg(reason));
}

// The message tells the user the workbook was left unchanged, which holds because the new file
// only replaces the old one once it is whole.
Error workbookNotWritten(const QString& path, const QString& reason) {
    return notWritten(QStringLiteral("ブックを書き込めませんでした。ブックは変更されていません: %1 (%2)").arg(path, reason));
}

}  // namespace tolvik::xlbridge
