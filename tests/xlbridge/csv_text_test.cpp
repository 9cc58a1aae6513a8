/*
 * Checks parseCsv on text and CsvFile on files. open takes CP932 or UTF-8 with a byte order mark,
 * nextRows hands out rows in batches until an empty batch ends the file, and measure counts rows
 * and widths and then starts the reading over. fieldsOf flattens rows into text-and-quoted pairs
 * so whole results compare with one EXPECT_EQ. The batch test uses parseCsv on the whole text as
 * the reference for what CsvFile must return.
 */
#include "csv_text.h"

#include "common/codepage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvik::xlbridge {
namespace {

using Fields = std::vector<std::pair<std::string, bool>>;

std::vector<Fields> fieldsOf(const std::vector<CsvRow>& rows) {
    std::vector<Fields> out;
    for (const CsvRow& row : rows) {
        Fields& fields = out.emplace_back();
        for (const CsvField& field : row) fields.emplace_back(field.text, field.quoted);
    }
    return out;
}

// A bare empty field and a quoted empty one differ only in the flag, and an empty line is one bare
// empty field rather than a skipped row. Inside quotes a doubled quote is not folded into one. A
// quote that never closes is kept, with the value read as bare up to the next comma.
TEST(CsvTextTest, ReadsValuesAsTheProgramWritesThem) {
    const struct {
        const char* what;
        const char* text;
        std::vector<Fields> rows;
    } cases[] = {
        {"quoted and bare values, CR LF", "\"山田\",12,\"007\"\r\n\"\",,3\r\n",
         {{{"山田", true}, {"12", false}, {"007", true}}, {{"", true}, {"", false}, {"3", false}}}},
        {"last line without an end, LF alone", "a,b\nc", {{{"a", false}, {"b", false}}, {{"c", false}}}},
        {"an empty line keeps its place", "a\r\n\r\nb\r\n", {{{"a", false}}, {{"", false}}, {{"b", false}}}},
        {"a comma at the end gives an empty last value", "a,\r\n", {{{"a", false}, {"", false}}}},
        {"double quotes inside a quoted value stand as they are", "\"5\"x\",\"say \"\"hi\"\"\"\r\n",
         {{{"5\"x", true}, {"say \"\"hi\"\"", true}}}},
        {"a quoted value spans lines; its CR LF becomes LF", "\"line 1\r\nline 2\",9\r\n",
         {{{"line 1\nline 2", true}, {"9", false}}}},
        {"a quote that never closes is read as a bare value", "\"open,b\r\nc\r\n",
         {{{"\"open", false}, {"b", false}}, {{"c", false}}}},
        {"comma inside quotes", "\"a,b\",c\r\n", {{{"a,b", true}, {"c", false}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(fieldsOf(parseCsv(c.text)), c.rows) << c.what;
}

// The whole file through CsvFile, batch by batch.
Result<std::vector<CsvRow>> readAll(const QString& path) {
    // A failed open and a failed batch both end the read with that error; an empty batch means the
    // file is done.
    Result<CsvFile> file = CsvFile::open(path);
    if (!file) return file.error();
    std::vector<CsvRow> rows;
    while (true) {
        Result<std::vector<CsvRow>> batch = file->nextRows();
        if (!batch) return batch.error();
        if (batch->empty()) return rows;
        rows.insert(rows.end(), batch->begin(), batch->end());
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(CsvTextTest, ReadsShiftJisAndUtf8WithAByteOrderMark) {
    QTemporaryDir dir;
    // 髙, ① and half-width kana need CP932 rather than plain Shift-JIS; the line is one quoted and
    // one bare field.
    const QString text = QStringLiteral("\"髙橋①\",ｶﾅ\r\n");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"Shift-JIS (CP932) without a mark", CodePage::cp932().encode(text).bytes},
        {"UTF-8 with a byte order mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        writeFile(path, c.bytes);
        const auto rows = readAll(path);
        ASSERT_TRUE(rows) << c.what;
        EXPECT_EQ(fieldsOf(*rows), (std::vector<Fields>{{{"髙橋①", true}, {"ｶﾅ", false}}})) << c.what;
    }
    // A file that does not exist fails at open rather than reading as empty.
    const auto missing = readAll(dir.filePath(QStringLiteral("none.csv")));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.startsWith(QStringLiteral("ＣＳＶファイルを開けません")));
}

// A file of many batches reads as the same rows as its whole text, wherever a batch ends: in
// a quoted value spanning lines, between CR and LF, before a quote that never closes.
TEST(CsvTextTest, FileReadInBatchesGivesTheRowsOfItsWholeText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    // The second ending leaves one quote open partway through the tail and another at the very
    // end, so the last batches end inside unfinished values.
    for (const QString& last : {QStringLiteral("z,1\r\n"), QStringLiteral("\"never closed,1\r\nz,\"2\"\r\n\"q")}) {
        QString text;
        // Five kinds of line in turn: quoted text with a number and a date, a quoted value
        // spanning lines ended by LF alone, a CR before CR LF, an empty line, and quotes inside
        // quoted values beside text of 0 to 96 characters.
        for (int i = 0; i < 100000; ++i) {
            switch (i % 5) {
            case 0: text += QStringLiteral("\"名前 %1\",%1,\"2024/01/31\"\r\n").arg(i); break;
            case 1: text += QStringLiteral("\"複数\r\n行 %1\",x\n").arg(i); break;
            case 2: text += QStringLiteral("a,b,c,d,e,\r\r\n"); break;
            case 3: text += QStringLiteral("\r\n"); break;
            default: text += QStringLiteral("\"5\"x\",\"say \"hi\"\",%1\r\n").arg(QString(i % 97, QChar(u'字')));
            }
        }
        text += last;
        const QByteArray bytes = CodePage::cp932().encode(text).bytes;
        // Over 3 MiB of CP932, so the read crosses many batch ends at varied places.
        ASSERT_GT(bytes.size(), 3 << 20);
        writeFile(path, bytes);
        const QByteArray utf8 = text.toUtf8();
        // The reference rows come from the same text in UTF-8, parsed in one piece.
        const std::vector<CsvRow> expected = parseCsv(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));

        const auto rows = readAll(path);
        ASSERT_TRUE(rows) << rows.error().message.toStdString();
        EXPECT_EQ(fieldsOf(*rows), fieldsOf(expected)) << last.toStdString();

        Result<CsvFile> file = CsvFile::open(path);
        ASSERT_TRUE(file);
        // measure(10) gives the row count, the most fields in any row, and the most fields in the
        // first 10 rows; the loop below works out the same three from the reference.
        const Result<CsvShape> shape = file->measure(10);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->rows, static_cast<std::int64_t>(expected.size()));
        size_t widest = 0, widestOfFirst = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            widest = std::max(widest, expected[i].size());
            if (i < 10) widestOfFirst = std::max(widestOfFirst, expected[i].size());
        }
        EXPECT_EQ(shape->widest, static_cast<int>(widest));
        EXPECT_EQ(shape->widestOfFirst, static_cast<int>(widestOfFirst));
        // Measuring starts the reading over.
        const Result<std::vector<CsvRow>> first = file->nextRows();
        ASSERT_TRUE(first);
        ASSERT_FALSE(first->empty());
        EXPECT_EQ(fieldsOf({first->front()}), fieldsOf({expected.front()}));
    }
}

// A file of NUL bytes with no line end, such as a disk image: refused at the longest line
// read, not read whole. The file is sparse, so it costs no disk.
TEST(CsvTextTest, LineLongerThanAnyCsvFileHoldsIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize fills the empty file with zero bytes up to twice the longest line allowed, with no
    // line end anywhere.
    ASSERT_TRUE(file.resize(CsvFile::kLongestLine * 2));
    file.close();
    const auto rows = readAll(path);
    ASSERT_FALSE(rows);
    // The error names the first line and the 64 MB bound.
    EXPECT_TRUE(rows.error().message.contains(QStringLiteral("1 行目が 64 MB を超えています"))) << rows.error().message.toStdString();
}

}  // namespace
}  // namespace tolvik::xlbridge
