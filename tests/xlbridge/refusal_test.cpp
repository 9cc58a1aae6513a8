// XLBRIDGE.EXE refusing what it cannot do: the reason on standard error, a non-zero exit code,
// and the workbook as it was.
#include "converter_run.h"

#include "zip_package.h"

#include "support/qt_printers.h"

#include <unistd.h>

namespace tolvik::xlbridge::test {
namespace {

class RefusalTest : public ::testing::Test {
protected:
    void SetUp() override { writeCsv(csv_, QStringLiteral("\"a\",1\r\n\"b\",2\r\n")); }

    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // A workbook the converter made itself.
    QByteArray makeWorkbook() {
        EXPECT_EQ(runConverter({csv_, book_}).exitCode, 0);
        return readBytes(book_);
    }

    // Runs the converter on the workbook and checks that it refused with the reason and
    // left the file as it was.
    void expectRefused(const QStringList& options, const char* reason, const char* what) {
        const QByteArray before = readBytes(book_);
        const ConverterRun run = runConverter(QStringList{csv_, book_} + options);
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(reason))) << what << ": " << run.err.toStdString();
        EXPECT_EQ(readBytes(book_), before) << what << ": the workbook changed";
    }

    QTemporaryDir dir_;
    const QString csv_ = path("in.csv");
    QString book_ = path("book.xlsx");
};

TEST_F(RefusalTest, OldBinaryWorkbooksAndOtherFilesAreRefusedNamingXlsx) {
    for (const char* name : {"book.xls", "BOOK.XLS", "book.csv", "book"}) {
        book_ = path(name);
        expectRefused({}, ".xlsx", name);
        EXPECT_FALSE(QFileInfo::exists(book_)) << name;
    }
}

TEST_F(RefusalTest, DamagedWorkbookIsRefusedAndLeftUnchanged) {
    const QByteArray good = makeWorkbook();
    auto withPart = [&](const char* part, const char* text) {
        Result<ZipPackage> package = ZipPackage::open(book_);
        EXPECT_TRUE(package);
        package->write(part, text);
        return *package->save();
    };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut in half", good.left(good.size() / 2), "Ｅｘｃｅｌファイルを読めません"},
        {"not a zip archive", "this is no workbook", "Ｅｘｃｅｌファイルを読めません"},
        {"empty file", "", "Ｅｘｃｅｌファイルを読めません"},
        {"sheet XML cut off", withPart("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\">"),
         "Ｅｘｃｅｌファイルが壊れています（xl/worksheets/sheet1.xml"},
        {"no sheet list", withPart("xl/workbook.xml", "<workbook/>"), "Ｅｘｃｅｌファイルが壊れています"},
        {"rows out of order", withPart("xl/worksheets/sheet1.xml",
                                       "<worksheet><sheetData><row r=\"3\"/><row r=\"2\"/></sheetData></worksheet>"),
         "Ｅｘｃｅｌファイルが壊れています（xl/worksheets/sheet1.xml: row）"},
    };
    for (const auto& c : cases) {
        writeBytes(book_, c.bytes);
        expectRefused({}, c.reason, c.what);
    }
    // A byte changed inside a compressed part fails its checksum.
    QByteArray flipped = good;
    const qsizetype sheet = flipped.indexOf("xl/worksheets/sheet1.xml") + 40;
    flipped[sheet] = static_cast<char>(flipped[sheet] ^ 0x55);
    writeBytes(book_, flipped);
    expectRefused({}, "Ｅｘｃｅｌファイル", "a changed byte");
}

TEST_F(RefusalTest, FormulaSharedBeyondTheWrittenBlockIsNotOverwritten) {
    makeWorkbook();
    Result<ZipPackage> package = ZipPackage::open(book_);
    ASSERT_TRUE(package);
    package->write("xl/worksheets/sheet1.xml",
                   R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                   R"(<row r="1"><c r="B1"><f t="shared" ref="B1:B3" si="0">A1*2</f><v>0</v></c></row>)"
                   R"(<row r="2"><c r="B2"><f t="shared" si="0"/><v>0</v></c></row>)"
                   R"(<row r="3"><c r="B3"><f t="shared" si="0"/><v>0</v></c></row></sheetData></worksheet>)");
    writeBytes(book_, *package->save());
    expectRefused({}, "書き込む範囲 A1:B2 にあるセル B1 の数式は B1:B3 のセルで共有されています", "B1:B3 shared");
    EXPECT_EQ(runConverter({csv_, book_, "-Max:3", "-Clear"}).exitCode, 0) << "every cell sharing it is written";
}

TEST_F(RefusalTest, WorkbookOpenInAnotherProgramIsLeftAlone) {
    makeWorkbook();
    for (const char* lock : {".~lock.book.xlsx#", "~$book.xlsx"}) {
        writeBytes(path(lock), "");
        expectRefused({}, "ブックが他のプログラムで開かれています", lock);
        QFile::remove(path(lock));
    }
}

TEST_F(RefusalTest, ReadOnlyWorkbookIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root, which may write any file";
    makeWorkbook();
    QFile::setPermissions(book_, QFile::ReadOwner);
    expectRefused({}, "ブックに書き込む権限がありません", "read-only");
}

TEST_F(RefusalTest, DataThatDoesNotFitOrCannotBeReadWritesNothing) {
    expectRefused({"-Row:1048576"}, "ＣＳＶファイルの 2 行 2 列はシートに収まりません", "past the last row");
    expectRefused({"-Col:16384"}, "シートに収まりません", "past the last column");
    QFile::remove(csv_);
    expectRefused({}, "ＣＳＶファイルを開けません", "no CSV file");
    EXPECT_FALSE(QFileInfo::exists(book_));
}

TEST_F(RefusalTest, CommandLineItCannotReadEndsWithCodeTwoAndTheUsage) {
    const ConverterRun run = runConverter({csv_});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("使い方: XLBRIDGE.EXE"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(book_));
}

}  // namespace
}  // namespace tolvik::xlbridge::test
