// Jet 3 files store text in a code page. The choice is taken from the header: its code page
// field, else an East Asian sort order, else the fallback setting (CP932 unless set).
#include "mdb/database.h"
#include "mdb/file_header.h"
#include "mdb/table_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::mdb;

namespace {

const QString kJet3File = QStringLiteral(TOLVIK_TESTDATA_DIR "/testV1997.mdb");
constexpr int kCodePageOffset = 0x3c;
constexpr int kSortOrderOffset = 0x3a;

// The header is stored masked; changing a field by XOR-ing the difference of the plain
// values needs no knowledge of the mask.
void setHeaderField(QByteArray& file, int offset, uint16_t from, uint16_t to) {
    file[offset] = static_cast<char>(file[offset] ^ ((from ^ to) & 0xff));
    file[offset + 1] = static_cast<char>(file[offset + 1] ^ ((from ^ to) >> 8));
}

class Jet3CodePage : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(kJet3File);
        if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "shared test data not present";
        original = file.readAll();
        header = *parseFileHeader(original);
        ASSERT_TRUE(header.isJet3());
    }

    std::shared_ptr<Database> open(uint16_t codePage, uint16_t sortOrder, const OpenOptions& options = {}) {
        QByteArray bytes = original;
        setHeaderField(bytes, kCodePageOffset, header.codePage, codePage);
        setHeaderField(bytes, kSortOrderOffset, header.sortOrder, sortOrder);
        // Same-length Shift-JIS stands in for a value, a field name and a table name:
        // "abcdefg" of Table1 becomes "あいうx", field "column89" of Table2 "日本語xy" and
        // "Table4" "表四xx" (whose second byte of 表 is a backslash).
        const qsizetype at = bytes.indexOf("abcdefg");
        EXPECT_GT(at, 0);
        bytes.replace(at, 7, QByteArray("\x82\xa0\x82\xa2\x82\xa4x"));
        bytes.replace("column89", QByteArray("\x93\xfa\x96\x7b\x8c\xeaxy"));
        bytes.replace("Table4", QByteArray("\x95\x5c\x8e\x6cxx"));
        const QString path = dir.filePath(QStringLiteral("jet3.mdb"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        auto db = Database::open(path, options);
        EXPECT_TRUE(db.ok()) << db.error().message.toStdString();
        return db.ok() ? *db : nullptr;
    }

    QTemporaryDir dir;
    QByteArray original;
    FileHeader header;
};

TEST_F(Jet3CodePage, IsChosenFromTheHeaderThenTheSortOrderThenTheFallback) {
    OpenOptions cyrillic;
    cyrillic.fallbackCodePage = "CP1251";
    OpenOptions unknown;
    unknown.fallbackCodePage = "NO-SUCH-CODE-PAGE";
    struct Case {
        uint16_t codePage;
        uint16_t sortOrder;
        OpenOptions options;
        QByteArray expected;
    } cases[] = {{932, 0x0409, {}, "CP932"},          {1252, 0x0411, {}, "CP1252"},
                 {0, 0x0411, {}, "CP932"},            {0, 0x0412, {}, "CP949"},
                 {0, 0x0409, {}, "CP932"},            {0, 0x0409, cyrillic, "CP1251"},
                 {65000, 0x0409, cyrillic, "CP1251"}, {0, 0x0409, unknown, "CP932"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + "/" + std::to_string(c.sortOrder));
        const auto db = open(c.codePage, c.sortOrder, c.options);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->textCodePage(), c.expected);
    }
}

TEST_F(Jet3CodePage, TextAndNamesAreDecodedInTheChosenCodePage) {
    const auto db = open(932, header.sortOrder);
    ASSERT_TRUE(db);
    auto rows = db->openTable(QStringLiteral("Table1"));
    ASSERT_TRUE(rows.ok());
    QStringList values;
    while (*(*rows)->next()) values.append(std::get<QString>((*rows)->value(0)));
    EXPECT_EQ(values, QStringList({"a", QStringLiteral("あいうx")}));
    EXPECT_GE(db->tableIndex(u"表四xx"), 0);
    const auto fields = db->fields(QStringLiteral("Table2"));
    ASSERT_TRUE(fields.ok());
    EXPECT_EQ(fields->last().name, QStringLiteral("日本語xy"));
}

}  // namespace
