#pragma once

// LibreOffice reads a CSV file as UTF-8 unless told otherwise, and shows a CP932 file's Japanese
// text garbled: started on a CSV file, it is told the file's character set and separator.

#include "app/app_state.h"

#include <QString>
#include <QStringList>

namespace tolvik::desktop {

// The CSV import filter with its options (separator, text delimiter, character set, first
// line), as LibreOffice's --infilter takes it.
QString libreOfficeCsvFilter(app::CsvEncoding encoding);

// Whether the program (a name or a path) is LibreOffice.
bool isLibreOffice(const QString& program);

// When `command` (the program first, `csvFile` among its arguments) starts LibreOffice, puts the
// import filter before the file and answers true; any other command stays as it is.
bool addLibreOfficeImportOptions(QStringList& command, const QString& csvFile, app::CsvEncoding encoding);

}  // namespace tolvik::desktop
