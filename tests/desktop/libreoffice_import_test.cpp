// The import options the program starts LibreOffice with, tried on LibreOffice itself: the CSV
// file converted headless with the same options, a cell read back. Skips where LibreOffice is
// not installed (it is no build dependency: a few hundred megabytes for one check).
#include "desktop/csv_import_options.h"

#include "common/codepage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

// Tries each name in order with QStandardPaths::findExecutable and returns the first path found.
// It returns an empty string when neither name is found, which the test turns into a skip.
QString libreOffice() {
    for (const char* name : {"soffice", "libreoffice"})
        if (const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty()) return found;
    return {};
}

TEST(LibreOfficeImport, ReadsTheCsvFileInItsCharacterSetWithNoChoices) {
    const QString office = libreOffice();
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed: the import options were not tried on it";
    // One header row and one data row, each ended by CRLF. Every field except the number is
    // non-ASCII, so a file read in the wrong character set fails the comparison. The third data
    // field also holds a fullwidth comma inside quotes.
    const QString rows = QStringLiteral("得意先,数量,備考\r\n\"山田商事\",12,\"①，ｶﾅ\"\r\n");
    const struct {
        app::CsvEncoding encoding;
        QByteArray bytes;
    } files[] = {
        {app::CsvEncoding::ShiftJis, CodePage::cp932().encode(rows).bytes},
        {app::CsvEncoding::Utf8, QByteArray("\xEF\xBB\xBF") + rows.toUtf8()},
    };
    for (const auto& file : files) {
        // Labels any failure with the encoding being tried, since both files go through the same
        // steps.
        SCOPED_TRACE(file.encoding == app::CsvEncoding::Utf8 ? "UTF-8" : "CP932");
        // Each encoding gets its own directory, holding the input, the output and the LibreOffice
        // profile passed by -env:UserInstallation.
        QTemporaryDir scratch;
        const QString csv = scratch.filePath(QStringLiteral("受注.csv"));
        QFile written(csv);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(file.bytes);
        written.close();

        QStringList command{office, QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=file://") + scratch.filePath(QStringLiteral("profile")),
                            QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                            QStringLiteral("--outdir"), scratch.filePath(QStringLiteral("out")), csv};
        // addLibreOfficeImportOptions edits the command in place for this file and encoding. A
        // false return ends the test before LibreOffice is started.
        ASSERT_TRUE(desktop::addLibreOfficeImportOptions(command, csv, file.encoding));
        QProcess converter;
        // takeFirst removes the program path, so what is left of the list is passed as the
        // arguments.
        converter.start(command.takeFirst(), command);
        // Waits at most 180000 ms, that is three minutes.
        ASSERT_TRUE(converter.waitForFinished(180000)) << "LibreOffice did not end";
        ASSERT_EQ(converter.exitCode(), 0) << converter.readAllStandardError().toStdString();

        // The converted file keeps the input's base name but sits under out/.
        QFile converted(scratch.filePath(QStringLiteral("out/受注.csv")));
        ASSERT_TRUE(converted.open(QIODevice::ReadOnly)) << converter.readAllStandardOutput().toStdString();
        // Splits on LF or CRLF. The expected lines have no quotes, because the export writes the
        // text fields unquoted.
        const QStringList lines = QString::fromUtf8(converted.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("得意先,数量,備考"));
        EXPECT_EQ(lines[1], QStringLiteral("山田商事,12,①，ｶﾅ"));
    }
}

}  // namespace
