#pragma once

// The command line that starts the CSV-to-Excel converter.

#include "app/app_state.h"

#include <QString>
#include <QStringList>

namespace tolvik::desktop {

// How the CSV-to-Excel converter is started: the program, then the CSV file, the workbook,
// -Sheet:, -Row:, -Col:, -Max: and -Clear when a maximum is set, -NoDisp and -NoSave.
struct ConverterCommand {
    QString program;
    QStringList arguments;

    // The same as one command line, as the converter's users know it: the two file names in
    // double quotes when they hold a blank, everything else as it is. Starting the converter
    // uses program and arguments, so no name is ever read by a shell.
    QString commandLine() const;
};

// The converter on `csvFile`, from AppState's ConverterPath, ExcelFile, SheetName (trimmed),
// StartRow, StartCol, ExcelMaxRows and ClearToMax. An empty workbook stays an empty argument,
// keeping its place.
ConverterCommand converterCommand(const app::AppState& state, const QString& csvFile);

}  // namespace tolvik::desktop
