// Every XML part XLBRIDGE.EXE writes is well-formed, whatever the CSV file's text or the
// workbook's own XML holds.
#include "converter_run.h"

#include "zip_package.h"

#include "support/qt_printers.h"

namespace tolvik::xlbridge::test {
namespace {

class WrittenXmlTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    void convert(const QStringList& options) {
        const ConverterRun run = runConverter(QStringList{csv_, book_} + options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        expectWellFormedParts(book_);
    }

    QTemporaryDir dir_;
    const QString csv_ = path("in.csv");
    const QString book_ = path("book.xlsx");
};

TEST_F(WrittenXmlTest, TextXmlCannotCarryIsEscapedAndMarkupCharactersAreQuoted) {
    // UTF-8, which can hold what CP932 cannot: control characters, U+FFFE and U+FFFF, and
    // markup characters in values and in the sheet's name.
    writeBytes(csv_, QByteArray("\xEF\xBB\xBF") + "\"a\x01" "b\",\"<&>\\\"'\",\" lead\",\"\xEF\xBF\xBE\xEF\xBF\xBF\"\r\n"
                                                  "\"cr\rinside\",\"_x0041_\",7\r\n");
    convert({"-Sheet:売上&<集計>"});
    convert({"-Sheet:2", "-Row:4"});
}

TEST_F(WrittenXmlTest, WorkbookUsingPrefixRForAnotherNamespaceGetsNoSecondDeclaration) {
    writeBytes(csv_, "1,2\r\n");
    convert({});
    Result<ZipPackage> package = ZipPackage::open(book_);
    ASSERT_TRUE(package);
    // The relationships namespace is declared on each sheet, "r" on the root for another one.
    package->write("xl/workbook.xml",
                   R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="urn:example:other">)"
                   R"(<sheets><sheet xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                   R"(name="Sheet1" sheetId="1" rel:id="rId1"/></sheets></workbook>)");
    const QString changed = path("changed.xlsx");
    ASSERT_TRUE(package->save(changed));
    QFile::remove(book_);
    QFile::rename(changed, book_);

    convert({"-Sheet:追加"});
    Result<ZipPackage> written = ZipPackage::open(book_);
    ASSERT_TRUE(written);
    const std::string workbook = *written->read("xl/workbook.xml");
    EXPECT_NE(workbook.find(R"(xmlns:r="urn:example:other")"), std::string::npos) << workbook;
    EXPECT_NE(workbook.find(R"(xmlns:r1="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"),
              std::string::npos)
        << workbook;
    EXPECT_NE(workbook.find(R"(<sheet name="追加" sheetId="2" r1:id=")"), std::string::npos) << workbook;
    // The new sheet is found again by its name, through the new prefix.
    convert({"-Sheet:追加", "-Row:3"});
}

TEST_F(WrittenXmlTest, SheetNameWithAControlCharacterIsRefused) {
    writeBytes(csv_, "1\r\n");
    const ConverterRun run = runConverter({csv_, book_, QStringLiteral("-Sheet:a\tb")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("シート名にできない名前です"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(book_));
}

}  // namespace
}  // namespace tolvik::xlbridge::test
