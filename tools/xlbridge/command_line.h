// The converter's command line, as the program writes it, read into one typed request.
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace tolvik::xlbridge {

// A sheet given by its place in the workbook, counted from 1.
struct SheetNumber {
    int value = 1;
    bool operator==(const SheetNumber&) const = default;
};

// A sheet given by its name; names compare without regard to case, as the spreadsheet does.
using SheetChoice = std::variant<SheetNumber, QString>;

struct ConversionRequest {
    QString csvPath;
    QString workbookPath;
    SheetChoice sheet = SheetNumber{1};
    int startRow = 1;
    int startColumn = 1;
    int maxRows = 0;  // 0: no maximum
    bool clearToMax = false;
};

// Reads the arguments after the program's name: the CSV file, the workbook, then the options
// -Sheet:, -Row:, -Col:, -Max:, -Clear, -NoDisp and -NoSave (names in any case). The options
// are read from their text joined by blanks, so a sheet name with a blank reads the same
// whether it arrives as one argument or, split by a shell, as several.
Result<ConversionRequest> parseCommandLine(const QStringList& arguments);

}  // namespace tolvik::xlbridge
