// XLBRIDGE.EXE run as the program runs it, its workbooks read back cell by cell with openpyxl.
#include "converter_run.h"

#include "support/qt_printers.h"

#include <QJsonArray>

namespace tolvik::xlbridge::test {
namespace {

// Japanese text, codes with leading zeros, numbers, a date and a date with a time; a double
// quote inside a quoted value stands as the program writes it.
const QString kCsv = QStringLiteral(
    "\"コード\",\"名前\",\"数量\",\"受注日\"\r\n"
    "\"007\",\"山田商事\",12,\"2024/01/31\"\r\n"
    "\"010\",\"佐藤 \"工業\"\",-3.5,\"2024/02/29 13:45:00\"\r\n");

// One cell as the openpyxl helper reports it: value, type letter, number format, boldness and
// fill. Cells built here are never bold and have no fill of their own.
QJsonObject cell(const QJsonValue& value, const char* type, const char* format = "General") {
    return QJsonObject{{"value", value}, {"type", type}, {"format", format}, {"bold", false}, {"fill", QJsonValue()}};
}

// Column letters come from 'A' + column - 1, so this holds only for columns 1 to 26; address(3, 3)
// is C3.
QString address(int row, int column) { return QChar(u'A' + column - 1) + QString::number(row); }

// kCsv's cells as openpyxl reads them, with the first at row, column.
QJsonObject csvCells(int row, int column, int rows = 3) {
    // Quoted codes stay strings with their leading zeros, bare numbers become numbers, and the two
    // date values come back as datetimes with a date or a date-and-time number format.
    const QJsonObject table[3][4] = {
        {cell("コード", "s"), cell("名前", "s"), cell("数量", "s"), cell("受注日", "s")},
        {cell("007", "s"), cell("山田商事", "s"), cell(12, "n"), cell("2024-01-31T00:00:00", "d", "yyyy/mm/dd")},
        {cell("010", "s"), cell("佐藤 \"工業\"", "s"), cell(-3.5, "n"),
         cell("2024-02-29T13:45:00", "d", "yyyy/mm/dd h:mm:ss")},
    };
    QJsonObject cells;
    // rows cuts the table from the top: csvCells(5, 2, 2) gives B5 to E6, the first two CSV rows.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) cells[address(row + r, column + c)] = table[r][c];
    return cells;
}

QJsonObject sheetCells(const QJsonObject& book, const char* sheet) {
    return book["cells"].toObject()[QString::fromUtf8(sheet)].toObject();
}

class ConvertedWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here reads the workbook back through openpyxl, so without it the test is
        // skipped rather than failed.
        if (pythonWithOpenpyxl().isEmpty()) GTEST_SKIP() << kNoOpenpyxl;
        writeCsv(csv_, kCsv);
    }

    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // The existing workbook the tests write into, as openpyxl made it.
    QJsonObject makeSample() {
        // The helper's sample command writes a fresh workbook at book_; reading it back gives the
        // state each expectation is built from.
        runProbe(QStringLiteral("sample"), book_);
        return readWorkbook(book_);
    }

    void convert(const QStringList& options, const char* expectedErr = "") {
        const ConverterRun run = runConverter(QStringList{csv_, book_} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // An empty expected string means the run must print nothing on standard error.
        EXPECT_EQ(run.err.trimmed(), QString::fromUtf8(expectedErr));
    }

    QTemporaryDir dir_;
    const QString csv_ = path("受注 一覧.csv");
    const QString book_ = path("売上 ブック.xlsx");
};

// The sheet's cells after writing: written cells take the new value and keep their fill;
// cells of the cleared block lose their value, and go unless they have a fill.
QJsonObject afterWriting(QJsonObject before, const QJsonObject& written, const QStringList& cleared = {}) {
    // Clearing comes before writing, so a written cell inside the cleared block ends with the new
    // value.
    for (const QString& at : cleared) {
        if (!before.contains(at)) continue;
        QJsonObject kept = before[at].toObject();
        if (kept["fill"].isNull()) {
            before.remove(at);
        } else {
            kept["value"] = QJsonValue();
            kept["type"] = "n";
            before[at] = kept;
        }
    }
    for (auto it = written.begin(); it != written.end(); ++it) {
        QJsonObject now = it.value().toObject();
        // The fill comes from before, so a written cell shows whatever fill the sheet had there,
        // or none.
        now["fill"] = before[it.key()].toObject()["fill"];
        before[it.key()] = now;
    }
    return before;
}

TEST_F(ConvertedWorkbookTest, NewWorkbookHoldsEveryValueWithItsTypeFromEitherEncoding) {
    const struct {
        const char* what;
        QByteArray bytes;
    } encodings[] = {
        {"Shift-JIS", CodePage::cp932().encode(kCsv).bytes},
        {"UTF-8 with a byte order mark", QByteArray("\xEF\xBB\xBF") + kCsv.toUtf8()},
    };
    for (const auto& encoding : encodings) {
        // Removing the book makes each encoding write a new workbook, which holds a single Sheet1.
        QFile::remove(book_);
        writeBytes(csv_, encoding.bytes);
        convert({"-Sheet:1", "-Row:1", "-Col:1", "-NoDisp", "-NoSave"});
        const QJsonObject book = readWorkbook(book_);
        EXPECT_EQ(book["sheets"].toArray(), QJsonArray{"Sheet1"}) << encoding.what;
        EXPECT_EQ(sheetCells(book, "Sheet1"), csvCells(1, 1)) << encoding.what;
    }
}

TEST_F(ConvertedWorkbookTest, ExistingWorkbookKeepsEveryOtherSheetCellStyleAndFormula) {
    // Within the sheet's rows, and running past its last row (8).
    for (const int startRow : {3, 7}) {
        QFile::remove(book_);
        QJsonObject expected = makeSample();
        convert({"-Sheet:2", QStringLiteral("-Row:%1").arg(startRow), "-Col:3", "-NoDisp", "-NoSave"});

        // Only the one sheet's cells are changed; every other sheet and cell of the sample must
        // read back identical.
        QJsonObject cells = expected["cells"].toObject();
        cells["データ"] = afterWriting(cells["データ"].toObject(), csvCells(startRow, 3));
        expected["cells"] = cells;
        EXPECT_EQ(readWorkbook(book_), expected) << "from row " << startRow;
    }
    // A formula on another sheet must survive as its formula text, not as a computed value.
    EXPECT_EQ(sheetCells(readWorkbook(book_), "表紙")["B3"].toObject()["value"], QJsonValue("=B2*2"));
}

TEST_F(ConvertedWorkbookTest, WrittenCellKeepsItsFill) {
    makeSample();
    convert({"-Sheet:2", "-Row:3", "-Col:3", "-NoDisp", "-NoSave"});
    const QJsonObject written = sheetCells(readWorkbook(book_), "データ")["C3"].toObject();
    EXPECT_EQ(written["value"], QJsonValue("コード"));
    // The fill the sample gave C3 is still there after the value is replaced.
    EXPECT_EQ(written["fill"], QJsonValue("FFFFFF00"));
}

TEST_F(ConvertedWorkbookTest, ChoosesTheSheetByNumberOrNameAndAddsOneThatIsMissing) {
    const struct {
        const char* sheet;
        QStringList sheets;
        const char* target;
    } cases[] = {
        {"-Sheet:2", {"表紙", "データ"}, "データ"},
        {"-Sheet:データ", {"表紙", "データ"}, "データ"},
        {"-Sheet:月次 集計", {"表紙", "データ", "月次 集計"}, "月次 集計"},
        {"-Sheet:4", {"表紙", "データ", "Sheet3", "Sheet4"}, "Sheet4"},
    };
    for (const auto& c : cases) {
        QFile::remove(book_);
        QJsonObject expected = makeSample();
        convert({QString::fromUtf8(c.sheet), "-Row:1", "-Col:1", "-NoDisp", "-NoSave"});

        // A named sheet that is missing is appended at the end; a number past the last sheet adds
        // empty SheetN sheets up to it, here Sheet3 and Sheet4.
        expected["sheets"] = QJsonArray::fromStringList(c.sheets);
        QJsonObject cells = expected["cells"].toObject();
        for (const QString& sheet : c.sheets)
            if (!cells.contains(sheet)) cells[sheet] = QJsonObject();
        const QString target = QString::fromUtf8(c.target);
        cells[target] = afterWriting(cells[target].toObject(), csvCells(1, 1));
        expected["cells"] = cells;
        EXPECT_EQ(readWorkbook(book_), expected) << c.sheet;
    }
}

TEST_F(ConvertedWorkbookTest, WritesNoMoreRowsThanTheMaximumAndSaysHowManyWereLeftOut) {
    // No workbook exists here, so a new one with Sheet1 is made. The CSV has three rows, and
    // -Max:2 starting at row 5 leaves one out, which the run reports.
    convert({"-Sheet:1", "-Row:5", "-Col:2", "-Max:2", "-NoDisp", "-NoSave"}, "最大行 2 を超えた 1 行は書き込みませんでした");
    EXPECT_EQ(sheetCells(readWorkbook(book_), "Sheet1"), csvCells(5, 2, 2));
}

TEST_F(ConvertedWorkbookTest, TextLongerThanACellHoldsIsWrittenCutWithANote) {
    // The first field has 40000 characters; with no options the values go to the first sheet from
    // A1.
    writeCsv(csv_, QStringLiteral("\"%1\",\"短い\"\r\n").arg(QString(40000, QChar(u'字'))));
    convert({}, "セルに入る 32767 文字を超えた 1 個の値は、32767 文字までを書き込みました");
    const QJsonObject cells = sheetCells(readWorkbook(book_), "Sheet1");
    EXPECT_EQ(cells["A1"].toObject()["value"], QJsonValue(QString(32767, QChar(u'字'))));
    EXPECT_EQ(cells["B1"].toObject()["value"], QJsonValue("短い"));
}

TEST_F(ConvertedWorkbookTest, ClearsTheBlockDownToTheMaximumOnlyWhenAsked) {
    for (const bool clear : {true, false}) {
        QFile::remove(book_);
        QJsonObject expected = makeSample();
        QStringList options{"-Sheet:データ", "-Row:2", "-Col:2", "-Max:6"};
        if (clear) options << "-Clear";
        convert(options + QStringList{"-NoDisp", "-NoSave"});

        QStringList cleared;
        // -Max:6 from row 2 covers rows 2 to 7. The CSV fills rows 2 to 4, so -Clear empties rows
        // 5 to 7 in the CSV's four columns, B to E.
        for (int row = 5; clear && row <= 7; ++row)
            for (int column = 2; column <= 5; ++column) cleared << address(row, column);
        QJsonObject cells = expected["cells"].toObject();
        cells["データ"] = afterWriting(cells["データ"].toObject(), csvCells(2, 2), cleared);
        expected["cells"] = cells;
        EXPECT_EQ(readWorkbook(book_), expected) << (clear ? "with -Clear" : "without -Clear");
    }
}

}  // namespace
}  // namespace tolvik::xlbridge::test
