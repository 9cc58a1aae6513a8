// Every way a conversion can fail, in one table: the exit code the converter ends with and
// the message it prints on standard error. The program reads only whether the code is 0.
#pragma once

#include "common/result.h"

#include <QString>

#include <cstdint>

namespace tolvik::xlbridge {

enum ExitCode : int {
    kWritten = 0,     // the workbook holds the CSV file's rows
    kNotWritten = 1,  // nothing was written; the workbook is as it was
    kUsage = 2,       // the command line cannot be read
};

// The text printed with a command line that cannot be read.
QString usageText();

// The command line; the message ends with the usage.
Error commandLineError(const QString& reason);

// The CSV file.
Error csvNotOpened(const QString& path, const QString& reason);
Error csvNotAFile(const QString& path);
Error csvNotRead(const QString& path, const QString& reason);
Error csvLineTooLong(const QString& path, qint64 line, qint64 limitBytes);
Error csvChangedWhileRead(const QString& path);
Error csvDoesNotFit(qint64 rows, qint64 columns);

// The workbook named on the command line, before it is read.
Error oldBinaryWorkbook(const QString& path);
Error notAnXlsxName(const QString& path);
Error workbookOpenElsewhere(const QString& path);
Error workbookReadOnly(const QString& path);
Error workbookNotAFile(const QString& path);

// Reading the workbook.
Error workbookUnreadable(const QString& path, const QString& reason);
Error workbookDamaged(const QString& detail);
Error partMissing(const QString& part);
Error partNotReadable(const QString& part);
Error partTooLarge(const QString& part, std::uint64_t claimed, std::uint64_t limit);
Error partTooDense(const QString& part, std::uint64_t claimed, std::uint64_t stored, std::uint64_t mostPerByte);
Error partSizeImpossible(const QString& part, std::uint64_t claimed, std::uint64_t stored);
Error notAWorksheet(const QString& sheet);
Error badSheetName(const QString& name);
Error sharedFormulaInBlock(const QString& block, const QString& cell, const QString& shared);

// Writing the workbook.
Error workbookNotAssembled(const QString& reason);
Error workbookNotWritten(const QString& path, const QString& reason);

}  // namespace tolvik::xlbridge
