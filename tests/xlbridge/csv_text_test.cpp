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

TEST(CsvTextTest, ReadsShiftJisAndUtf8WithAByteOrderMark) {
    QTemporaryDir dir;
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
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const auto rows = readCsvFile(path);
        ASSERT_TRUE(rows) << c.what;
        EXPECT_EQ(fieldsOf(*rows), (std::vector<Fields>{{{"髙橋①", true}, {"ｶﾅ", false}}})) << c.what;
    }
    const auto missing = readCsvFile(dir.filePath(QStringLiteral("none.csv")));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.startsWith(QStringLiteral("ＣＳＶファイルを開けません")));
}

}  // namespace
}  // namespace tolvik::xlbridge
