// The import options LibreOffice is started with on a CSV file.

#include "desktop/csv_import_options.h"

#include <QFileInfo>

namespace tolvik::desktop {

namespace {

// LibreOffice's own numbers for the character sets (rtl_TextEncoding).
constexpr int kWindows932 = 60;
constexpr int kUtf8 = 76;

}  // namespace

QString libreOfficeCsvFilter(app::CsvEncoding encoding) {
    const int characterSet = encoding == app::CsvEncoding::Utf8 ? kUtf8 : kWindows932;
    // Comma, double quote, the character set, from the first line on.
    return QStringLiteral("Text - txt - csv (StarCalc):%1,%2,%3,1").arg(int(u',')).arg(int(u'"')).arg(characterSet);
}

bool isLibreOffice(const QString& program) {
    // A symbolic link (/usr/bin/libreoffice) names the program; its target may be "soffice".
    const QString name = QFileInfo(program).fileName();
    return name.startsWith(QLatin1String("libreoffice")) || name == QLatin1String("soffice") ||
           name == QLatin1String("localc");
}

bool addLibreOfficeImportOptions(QStringList& command, const QString& csvFile, app::CsvEncoding encoding) {
    if (command.isEmpty() || !isLibreOffice(command.first())) return false;
    const qsizetype file = command.lastIndexOf(csvFile);
    command.insert(file > 0 ? file : command.size(), QStringLiteral("--infilter=") + libreOfficeCsvFilter(encoding));
    return true;
}

}  // namespace tolvik::desktop
