// The old sheet read as a stream while the new one is written: every form of a sheet's XML a
// writer may give (a prefix on its elements, rows and cells without their numbers, comments,
// empty rows with a height, parts after the rows) comes through, with the block merged in.
#include "converter_run.h"

#include "zip_package.h"

#include "support/qt_printers.h"

namespace tolvik::xlbridge::test {
namespace {

// The first row and its cells carry no r, row 2 has spans and a custom height, row 4 is empty with
// a height, row 5's text holds an escaped ampersand, and mergeCells follows sheetData. With -Row:2
// -Col:2 the three-row, four-column CSV block covers B2:E4, so C2 is overwritten while A2, F2, B5
// and F9 lie outside the block.
constexpr const char* kSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<x:dimension ref="A1:F9"/><x:sheetData><!-- made by hand -->)"
    R"(<x:row><x:c t="inlineStr"><x:is><x:t>一行目</x:t></x:is></x:c><x:c><x:v>2</x:v></x:c></x:row>)"
    R"(<x:row r="2" spans="1:6" ht="30" customHeight="1"><x:c r="A2"><x:v>1</x:v></x:c>)"
    R"(<x:c r="C2" t="inlineStr"><x:is><x:t>消える</x:t></x:is></x:c><x:c r="F2"><x:v>6</x:v></x:c></x:row>)"
    R"(<x:row r="4" ht="20" customHeight="1"/>)"
    R"(<x:row r="5"><x:c r="B5" t="inlineStr"><x:is><x:t>古い &amp; 残る</x:t></x:is></x:c></x:row>)"
    R"(<x:row r="9"><x:c r="F9"><x:v>99</x:v></x:c></x:row>)"
    R"(</x:sheetData><x:mergeCells count="1"><x:mergeCell ref="D9:E9"/></x:mergeCells></x:worksheet>)";

class SheetStreamTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // Declared first, so the path members below can use it.
    QTemporaryDir dir_;
    const QString csv_ = path("in.csv");
    const QString book_ = path("book.xlsx");
};

TEST_F(SheetStreamTest, SheetInAnyFormAWriterGivesKeepsWhatLiesOutsideTheBlock) {
    writeCsv(csv_, QStringLiteral("\"新\",10,,\"2024/01/31\"\r\n\"b\",11\r\n\"c\",12\r\n"));
    // The converter's own workbook provides every other part; only sheet1.xml is replaced by
    // kSheet.
    ASSERT_EQ(runConverter({csv_, book_}).exitCode, 0);
    {
        Result<ZipPackage> package = ZipPackage::open(book_);
        ASSERT_TRUE(package);
        package->write("xl/worksheets/sheet1.xml", kSheet);
        const QString changed = path("changed.xlsx");
        ASSERT_TRUE(package->save(changed));
        // QFile::rename does not replace an existing file, so the old workbook is removed first.
        QFile::remove(book_);
        QFile::rename(changed, book_);
    }

    const ConverterRun run = runConverter({csv_, book_, "-Row:2", "-Col:2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    expectWellFormedParts(book_);
    const std::string sheet = *ZipPackage::open(book_)->read("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find(R"(<x:dimension ref="A1:F9"/>)"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<!-- made by hand -->"), std::string::npos) << sheet;
    // The row that had no number is given r="1".
    EXPECT_NE(sheet.find(R"(<x:row r="1">)"), std::string::npos) << "a row without its number gets it: " << sheet;
    // Row 2 loses spans but keeps its height attributes.
    EXPECT_NE(sheet.find(R"(<x:row r="2" ht="30" customHeight="1">)"), std::string::npos) << "spans go: " << sheet;
    // The empty row 4 keeps its height and gets the block's cell B4, written as a shared string.
    EXPECT_NE(sheet.find(R"(<x:row r="4" ht="20" customHeight="1"><x:c r="B4" t="s">)"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find(R"(<x:mergeCells count="1"><x:mergeCell ref="D9:E9"/></x:mergeCells></x:worksheet>)"),
              std::string::npos)
        << sheet;

    // The text checks above still run where openpyxl is missing; only the value checks are
    // skipped.
    if (pythonWithOpenpyxl().isEmpty()) GTEST_SKIP() << kNoOpenpyxl;
    const QJsonObject cells = readWorkbook(book_)["cells"].toObject()["Sheet1"].toObject();
    const auto value = [&](const char* at) -> QJsonValue { return cells[QString::fromUtf8(at)].toObject()["value"]; };
    const struct {
        const char* cell;
        QJsonValue value;
    } expected[] = {
        {"A1", "一行目"}, {"B1", 2},   {"A2", 1},  {"B2", "新"}, {"C2", 10}, {"E2", "2024-01-31T00:00:00"},
        {"F2", 6},        {"B3", "b"}, {"C3", 11}, {"B4", "c"},  {"C4", 12}, {"B5", "古い & 残る"},
        {"F9", 99},
    };
    // E2's CSV text 2024/01/31 comes back as a date, and B5's escaped ampersand reads back as a
    // plain one.
    for (const auto& c : expected) EXPECT_EQ(value(c.cell), c.value) << c.cell;
    // The CSV's first row has an empty third field, which would land at D2.
    EXPECT_FALSE(cells.contains("D2")) << "an empty value writes no cell";
}

}  // namespace
}  // namespace tolvik::xlbridge::test
