// XLBRIDGE.EXE refusing what it cannot do: the reason on standard error, a non-zero exit code,
// and the workbook as it was.
#include "converter_run.h"
#include "zip_fixture.h"

#include "zip_package.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvik::xlbridge::test {
namespace {

// Each test gets a fresh temporary folder holding in.csv; book_ points into it, and some tests aim
// it at other names before calling the helpers.
class RefusalTest : public ::testing::Test {
protected:
    // Two CSV rows of two fields each, so a default run writes the block A1:B2.
    void SetUp() override { writeCsv(csv_, QStringLiteral("\"a\",1\r\n\"b\",2\r\n")); }

    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // A workbook the converter made itself.
    QByteArray makeWorkbook() {
        // EXPECT rather than ASSERT, so the test goes on even if this first run fails.
        EXPECT_EQ(runConverter({csv_, book_}).exitCode, 0);
        return readBytes(book_);
    }

    // Runs the converter on the workbook and checks that it refused with the reason and
    // left the file as it was.
    void expectRefused(const QStringList& options, const char* reason, const char* what, ConverterLimits limits = {}) {
        // The bytes are taken before the run, so any change the converter makes, even a partial
        // write, shows as a mismatch at the end.
        const QByteArray before = readBytes(book_);
        const ConverterRun run = runConverter(QStringList{csv_, book_} + options, limits);
        // Code 1 marks a refusal of the files or their contents; a command line the converter
        // cannot read ends with 2 instead.
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(reason))) << what << ": " << run.err.toStdString();
        EXPECT_EQ(readBytes(book_), before) << what << ": the workbook changed";
    }

    // The workbook at book_ with one part's text replaced, as bytes.
    QByteArray workbookWithPart(const char* part, const char* text) const {
        // The part is replaced in a copy saved beside the workbook, so book_ keeps its bytes until
        // the caller writes the returned ones.
        Result<ZipPackage> package = ZipPackage::open(book_);
        EXPECT_TRUE(package);
        package->write(part, text);
        const QString changed = path("changed.xlsx");
        EXPECT_TRUE(package->save(changed));
        const QByteArray bytes = readBytes(changed);
        // The copy is removed so that files() lists only what the converter leaves.
        QFile::remove(changed);
        return bytes;
    }

    // The folder's files: nothing is left beside the workbook after a failure.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // dir_ is declared before the paths, so it exists when their initializers call path().
    QTemporaryDir dir_;
    const QString csv_ = path("in.csv");
    // Not const: tests point it at other names and folders.
    QString book_ = path("book.xlsx");
};

TEST_F(RefusalTest, OldBinaryWorkbooksAndOtherFilesAreRefusedNamingXlsx) {
    // None of these names ends in .xlsx in any case. The refusal is expected to name that
    // extension, and no file may appear under the name.
    for (const char* name : {"book.xls", "BOOK.XLS", "book.csv", "book"}) {
        book_ = path(name);
        expectRefused({}, ".xlsx", name);
        EXPECT_FALSE(QFileInfo::exists(book_)) << name;
    }
}

TEST_F(RefusalTest, DamagedWorkbookIsRefusedAndLeftUnchanged) {
    const QByteArray good = makeWorkbook();
    auto withPart = [&](const char* part, const char* text) { return workbookWithPart(part, text); };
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
    // Each case overwrites the workbook with its damaged bytes, so expectRefused compares against
    // the damaged file, not the good one.
    for (const auto& c : cases) {
        writeBytes(book_, c.bytes);
        expectRefused({}, c.reason, c.what);
    }
    // A byte changed inside a compressed part fails its checksum: the sheet's data follows
    // its name and the extra field in its local header.
    QByteArray flipped = good;
    const QByteArray sheetName = "xl/worksheets/sheet1.xml";
    // The first occurrence of the name is taken as the sheet's local header, which comes before
    // its data and before the central directory.
    const qsizetype name = flipped.indexOf(sheetName);
    // The extra field's length is the little-endian 16-bit value in the two bytes just before the
    // name; the bytes 0x1C 0x00 there give 28.
    const qsizetype extra = static_cast<uchar>(flipped[name - 2]) | static_cast<uchar>(flipped[name - 1]) << 8;
    // Past the name and the extra field the compressed data begins; 8 more bytes puts the changed
    // byte inside that data rather than at its first byte.
    const qsizetype data = name + sheetName.size() + extra + 8;
    // XOR with 0x55 always changes the byte, whatever it held.
    flipped[data] = static_cast<char>(flipped[data] ^ 0x55);
    writeBytes(book_, flipped);
    // Only the start of the message shared by the cases above is checked.
    expectRefused({}, "Ｅｘｃｅｌファイル", "a changed byte");
}

TEST_F(RefusalTest, FormulaSharedBeyondTheWrittenBlockIsNotOverwritten) {
    // The converter's own workbook supplies the other parts; only sheet1.xml is swapped for one
    // whose B1 formula is shared over B1:B3.
    makeWorkbook();
    writeBytes(book_, workbookWithPart("xl/worksheets/sheet1.xml",
                   R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                   R"(<row r="1"><c r="B1"><f t="shared" ref="B1:B3" si="0">A1*2</f><v>0</v></c></row>)"
                   R"(<row r="2"><c r="B2"><f t="shared" si="0"/><v>0</v></c></row>)"
                   R"(<row r="3"><c r="B3"><f t="shared" si="0"/><v>0</v></c></row></sheetData></worksheet>)"));
    // Two CSV rows give the block A1:B2. B3 shares B1's formula but lies outside that block, so
    // the converter refuses to overwrite B1.
    expectRefused({}, "書き込む範囲 A1:B2 にあるセル B1 の数式は B1:B3 のセルで共有されています", "B1:B3 shared");
    // With -Max:3 the block is expected to reach B3, so every cell sharing the formula is written
    // and the run succeeds.
    EXPECT_EQ(runConverter({csv_, book_, "-Max:3", "-Clear"}).exitCode, 0) << "every cell sharing it is written";
}

TEST_F(RefusalTest, WorkbookOpenInAnotherProgramIsLeftAlone) {
    makeWorkbook();
    // The two lock-file name forms that other programs leave beside an open workbook; an empty
    // file of either name is enough.
    for (const char* lock : {".~lock.book.xlsx#", "~$book.xlsx"}) {
        writeBytes(path(lock), "");
        expectRefused({}, "ブックが他のプログラムで開かれています", lock);
        // Removed before the next name, so each run sees just one lock file.
        QFile::remove(path(lock));
    }
}

TEST_F(RefusalTest, ReadOnlyWorkbookIsLeftAlone) {
    // Root is not held back by file permission bits, so the read-only case cannot be made.
    if (geteuid() == 0) GTEST_SKIP() << "running as root, which may write any file";
    makeWorkbook();
    // Owner read only, so the converter has to detect this before it writes anything.
    QFile::setPermissions(book_, QFile::ReadOwner);
    expectRefused({}, "ブックに書き込む権限がありません", "read-only");
}

TEST_F(RefusalTest, DataThatDoesNotFitOrCannotBeReadWritesNothing) {
    // Row 1048576 is the sheet's last row. The CSV's second row would land one past it, so nothing
    // is written.
    expectRefused({"-Row:1048576"}, "ＣＳＶファイルの 2 行 2 列はシートに収まりません", "past the last row");
    // Column 16384 is the sheet's last; each row's second field falls one past it.
    expectRefused({"-Col:16384"}, "シートに収まりません", "past the last column");
    // Without its CSV the converter cannot start, and no workbook is created.
    QFile::remove(csv_);
    expectRefused({}, "ＣＳＶファイルを開けません", "no CSV file");
    EXPECT_FALSE(QFileInfo::exists(book_));
}

// Room for the CSV file's own pages and the converter, not for a multi-gigabyte buffer.
constexpr ConverterLimits kModestMemory{0, rlim_t{1} << 30};

TEST_F(RefusalTest, WorkbookThatCannotBeWrittenEndsWithCodeOneAndLeavesNothingBehind) {
    QString lines;
    // 3000 rows, each with its own text and number, so the workbook is far from tiny.
    for (int i = 0; i < 3000; ++i) lines += QStringLiteral("\"値 %1\",%1\r\n").arg(i);
    writeCsv(csv_, lines);
    // Only the first limit is set here; kModestMemory sets only the second.
    const ConverterLimits fullDisk{16 * 1024, 0};

    // A folder that does not exist, so the workbook can be neither created nor replaced there.
    book_ = path("no such folder/book.xlsx");
    expectRefused({}, "ブックを書き込めませんでした", "a folder that does not exist");
    book_ = path("book.xlsx");
    expectRefused({}, "ブックを書き込めませんでした", "a new workbook on a full disk", fullDisk);
    // After a failed new workbook only the CSV is left: no partial book and no temporary file.
    EXPECT_EQ(files(), QStringList{"in.csv"});

    makeWorkbook();
    // Starting at row 5000, the rows go into an existing workbook. The failed write has to leave
    // that workbook byte for byte as before and add nothing beside it.
    expectRefused({"-Row:5000"}, "ブックを書き込めませんでした", "an existing workbook on a full disk", fullDisk);
    EXPECT_EQ(files(), (QStringList{"book.xlsx", "in.csv"}));
}

TEST_F(RefusalTest, CsvThatIsNoRegularFileIsRefusedAtOnce) {
    const QString fifo = path("pipe.csv");
    // A FIFO with no writer; opening it for reading would wait for one.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // An endless device, the FIFO and a directory. None of them is a regular file, and each is
    // expected to be refused under the memory limit.
    for (const QString& csv : {QStringLiteral("/dev/zero"), fifo, dir_.path()}) {
        const ConverterRun run = runConverter({csv, book_}, kModestMemory);
        EXPECT_EQ(run.exitCode, 1) << csv.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("通常のファイルではありません"))) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(book_)) << csv.toStdString();
    }
}

// Workbooks whose parts claim more than they can give, or more than the converter reads: each
// is refused before anything is inflated, within modest memory.
TEST_F(RefusalTest, PartsClaimingHugeSizesAreRefusedBeforeInflating) {
    makeWorkbook();
    std::vector<ZipEntry> parts;
    {
        // The package is opened in its own scope and its parts are copied out before book_ is
        // overwritten below.
        Result<ZipPackage> package = ZipPackage::open(book_);
        ASSERT_TRUE(package);
        for (const char* name : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                 "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"}) {
            Result<std::string> bytes = package->read(name);
            ASSERT_TRUE(bytes) << name;
            // Each part is kept uncompressed with its true CRC, so any one of them can be swapped
            // for a hostile entry without recompressing the rest.
            parts.push_back(storedEntry(name, QByteArray::fromStdString(*bytes)));
        }
    }
    // Rebuilds the archive with every part as it was read, except the named one.
    const auto replacing = [&](const std::string& name, ZipEntry entry) {
        std::vector<ZipEntry> changed = parts;
        for (ZipEntry& part : changed)
            if (part.name == name) part = entry;
        return zipArchive(changed);
    };
    const std::string sheet = "xl/worksheets/sheet1.xml";
    // The real sheet, deflated, so that in the first two cases only the claimed size is false.
    const QByteArray sheetDeflated = rawDeflate(QByteArray::fromStdString(*ZipPackage::open(book_)->read(sheet)));
    // Bytes that pass for a deflate stream long enough for its claim; never inflated.
    QByteArray noise(320000, '\0');
    // Seed 7 makes the noise the same on every run; the 320000 bytes fill 80000 32-bit words.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    // 0xF0000000 stays below 0xFFFFFFFF, so zipArchive writes that case without a zip64 field; 1
    // << 40 is above it and gets one. Every CRC here is 0.
    const struct {
        const char* what;
        std::string part;
        ZipEntry entry;
        const char* reason;
    } cases[] = {
        {"sheet claiming 4 GB", sheet, ZipEntry{sheet, sheetDeflated, 8, 0, 0xF0000000u}, "展開できる大きさを超えています"},
        {"sheet claiming 1 TB", sheet, ZipEntry{sheet, sheetDeflated, 8, 0, std::uint64_t{1} << 40},
         "展開できる大きさを超えています"},
        {"stored sheet claiming more than it stores", sheet, ZipEntry{sheet, "<worksheet/>", 0, 0, 1u << 30},
         "Ｅｘｃｅｌファイル"},
        {"shared strings deflated honestly to 300 MB", "xl/sharedStrings.xml",
         ZipEntry{"xl/sharedStrings.xml", noise, 8, 0, std::uint64_t{300} << 20}, "読める大きさ（256 MB）を超えています"},
    };
    // Each case overwrites the workbook and runs under kModestMemory, so inflating any claimed
    // size would exceed the memory allowed.
    for (const auto& c : cases) {
        writeBytes(book_, replacing(c.part, c.entry));
        expectRefused({}, c.reason, c.what, kModestMemory);
        // No temporary or extracted file remains beside the workbook.
        EXPECT_EQ(files(), (QStringList{"book.xlsx", "in.csv"})) << c.what;
    }
}

TEST_F(RefusalTest, CommandLineItCannotReadEndsWithCodeTwoAndTheUsage) {
    // Only the CSV is given and no workbook, a command-line error that ends with code 2 and the
    // usage text.
    const ConverterRun run = runConverter({csv_});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("使い方: XLBRIDGE.EXE"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(book_));
}

}  // namespace
}  // namespace tolvik::xlbridge::test
