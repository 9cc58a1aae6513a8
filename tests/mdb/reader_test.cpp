// The row reader over files written by mkmdb, whose every value is known.
#include "mdb/database.h"
#include "mdb/table_reader.h"

#include "mkmdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::mdb;

namespace {

// Each test builds a database from an mkmdb description in its own temporary directory and reads
// it back through Database and TableReader.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Failures are recorded with EXPECT rather than ASSERT because an ASSERT cannot be used in a
    // function that returns a value; a null result is handed back instead for the caller's
    // ASSERT_TRUE to stop on.
    std::shared_ptr<Database> write(const mkmdb::Database& description) {
        const QString path = dir.filePath(QStringLiteral("fixture.mdb"));
        const auto written = description.write(path.toStdString());
        EXPECT_TRUE(written.ok()) << written.error().message.toStdString();
        auto opened = Database::open(path);
        EXPECT_TRUE(opened.ok()) << opened.error().message.toStdString();
        return opened.ok() ? *opened : nullptr;
    }

    static std::unique_ptr<TableReader> reader(const Database& db, const QString& table) {
        auto opened = db.openTable(table);
        EXPECT_TRUE(opened.ok()) << opened.error().message.toStdString();
        return opened.ok() ? std::move(*opened) : nullptr;
    }

    // Answers false both at the end of the table and on an error, the error also failing the test,
    // so a while loop over it ends either way.
    static bool advance(TableReader& rows) {
        const auto more = rows.next();
        EXPECT_TRUE(more.ok());
        return more.ok() && *more;
    }

    QTemporaryDir dir;
};

// One column of each type, in the order the fields are read back; binary gets size 8 and text size
// 50, the size checked at index 9 below.
const std::vector<mkmdb::Column> kEveryType = {
    {"yesno", mkmdb::dbBoolean}, {"byte", mkmdb::dbByte},        {"integer", mkmdb::dbInteger},
    {"long", mkmdb::dbLong},     {"money", mkmdb::dbCurrency},   {"single", mkmdb::dbSingle},
    {"double", mkmdb::dbDouble}, {"date", mkmdb::dbDate},         {"binary", mkmdb::dbBinary, 8},
    {"text", mkmdb::dbText, 50}, {"ole", mkmdb::dbLongBinary},   {"memo", mkmdb::dbMemo}};

TEST_F(ReaderTest, EveryFieldTypeReadsWithItsTypeCodeAndValueAndNull) {
    mkmdb::Database description;
    const QByteArray bytes("\x01\x00\xff\x7f", 4);
    // Three rows: extreme values, all Null but the boolean (the second row gives it false and
    // expects it not Null), then zeros with empty text and bytes.
    description.addTable("types", kEveryType)
        .addRow({true, 255, -32768, 2147483647, mkmdb::currency(-1234, -5678), 1.5f, -2.25e300,
                 mkmdb::dateTime(2024, 2, 29, 13, 45, 30), bytes, "Grüße Ωμέγα Привет", bytes, "メモ"})
        .addRow({false, mkmdb::null, mkmdb::null, mkmdb::null, mkmdb::null, mkmdb::null, mkmdb::null,
                 mkmdb::null, mkmdb::null, mkmdb::null, mkmdb::null, mkmdb::null})
        .addRow({false, 0, 0, 0, mkmdb::currency(0), 0.0f, 0.0, mkmdb::dateTime(1899, 12, 30), QByteArray(), "",
                 QByteArray(), ""});
    const auto db = write(description);
    ASSERT_TRUE(db);

    const auto fields = db->fields(QStringLiteral("types"));
    ASSERT_TRUE(fields.ok());
    ASSERT_EQ(fields->size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(fields->at(i).name.toStdString(), kEveryType[static_cast<size_t>(i)].name);
        EXPECT_EQ(fields->at(i).type, kEveryType[static_cast<size_t>(i)].type);
    }
    EXPECT_EQ(fields->at(9).size, 50);

    auto rows = reader(*db, QStringLiteral("types"));
    ASSERT_TRUE(rows);
    ASSERT_TRUE(advance(*rows));
    EXPECT_EQ(rows->value(0), Value(true));
    EXPECT_EQ(rows->value(1), Value(uint8_t{255}));
    EXPECT_EQ(rows->value(2), Value(int16_t{-32768}));
    EXPECT_EQ(rows->value(3), Value(int32_t{2147483647}));
    // currency(-1234, -5678) is held as a count of ten-thousandths: -1234 * 10000 - 5678 =
    // -12345678.
    EXPECT_EQ(rows->value(4), Value(Currency{-12345678}));
    EXPECT_EQ(rows->value(5), Value(1.5f));
    EXPECT_EQ(rows->value(6), Value(-2.25e300));
    EXPECT_EQ(rows->value(7), Value(DateTime{mkmdb::dateTime(2024, 2, 29, 13, 45, 30).days}));
    EXPECT_EQ(rows->value(8), Value(bytes));
    EXPECT_EQ(rows->value(9), Value(QStringLiteral("Grüße Ωμέγα Привет")));
    EXPECT_EQ(rows->value(10), Value(bytes));
    EXPECT_EQ(rows->value(11), Value(QStringLiteral("メモ")));

    ASSERT_TRUE(advance(*rows));
    EXPECT_EQ(rows->value(0), Value(false));
    EXPECT_FALSE(rows->isNull(0));
    for (int column = 1; column < 12; ++column) {
        EXPECT_TRUE(isNull(rows->value(column))) << column;
        EXPECT_TRUE(rows->isNull(column)) << column;
    }

    // Empty text and bytes are values, not Null.
    ASSERT_TRUE(advance(*rows));
    // The date 1899-12-30 is day zero of the DateTime count.
    EXPECT_EQ(rows->value(7), Value(DateTime{0}));
    EXPECT_EQ(rows->value(9), Value(QString()));
    EXPECT_FALSE(rows->isNull(9));
    EXPECT_FALSE(rows->isNull(11));
    EXPECT_EQ(rows->value(11), Value(QString()));

    // Past the last row, next keeps answering that no rows remain without an error, checked twice.
    EXPECT_FALSE(advance(*rows));
    EXPECT_FALSE(advance(*rows));
}

TEST_F(ReaderTest, LongMemoAndOleValuesReadWhole) {
    QString longJapanese;
    // 12000 characters cycling through 80 code points from U+3042, 70000 ASCII characters and
    // 50000 bytes of i * 7 truncated to a char: the patterns make any lost or reordered piece show
    // up as a mismatch.
    for (int i = 0; i < 12000; ++i) longJapanese += QChar(0x3042 + i % 80);
    const std::string longAscii(70000, 'x');
    QByteArray longBytes(50000, '\0');
    for (int i = 0; i < longBytes.size(); ++i) longBytes[i] = static_cast<char>(i * 7);

    mkmdb::Database description;
    // 'plain' differs from 'memo' only by the false fourth member, so both settings of it are read
    // whole.
    description.addTable("長い値", {{"memo", mkmdb::dbMemo}, {"plain", mkmdb::dbMemo, 0, false}, {"ole", mkmdb::dbLongBinary}})
        .addRow({longJapanese, longAscii, longBytes})
        .addRow({"短い", "short", QByteArray("ab")});
    const auto db = write(description);
    ASSERT_TRUE(db);
    auto rows = reader(*db, QStringLiteral("長い値"));
    ASSERT_TRUE(rows);
    ASSERT_TRUE(advance(*rows));
    EXPECT_EQ(std::get<QString>(rows->value(0)), longJapanese);
    EXPECT_EQ(std::get<QString>(rows->value(1)).toStdString(), longAscii);
    EXPECT_EQ(std::get<QByteArray>(rows->value(2)), longBytes);
    ASSERT_TRUE(advance(*rows));
    EXPECT_EQ(rows->value(0), Value(QStringLiteral("短い")));
    EXPECT_EQ(rows->value(1), Value(QStringLiteral("short")));
    EXPECT_EQ(rows->value(2), Value(QByteArray("ab")));
}

TEST_F(ReaderTest, JapaneseNamesAndTextInBothStoredForms) {
    mkmdb::Database description;
    // The two columns differ only by their false fourth member, so the same kinds of text are read
    // back from each stored form.
    description.addTable("受注明細", {{"顧客名", mkmdb::dbText, 40}, {"圧縮なし", mkmdb::dbText, 40, false}})
        .addRow({"山田 太郎", "ｶﾀｶﾅ①髙"})
        .addRow({"abc", "abc"});
    const auto db = write(description);
    ASSERT_TRUE(db);
    // tableIndex takes a UTF-16 literal and gives a non-negative index when the table is found.
    EXPECT_GE(db->tableIndex(u"受注明細"), 0);
    const auto fields = db->fields(QStringLiteral("受注明細"));
    ASSERT_TRUE(fields.ok());
    EXPECT_EQ(fields->at(0).name, QStringLiteral("顧客名"));
    EXPECT_EQ(fields->at(1).name, QStringLiteral("圧縮なし"));
    auto rows = reader(*db, QStringLiteral("受注明細"));
    ASSERT_TRUE(rows);
    ASSERT_TRUE(advance(*rows));
    EXPECT_EQ(rows->value(0), Value(QStringLiteral("山田 太郎")));
    EXPECT_EQ(rows->value(1), Value(QStringLiteral("ｶﾀｶﾅ①髙")));
    ASSERT_TRUE(advance(*rows));
    EXPECT_EQ(rows->value(0), Value(QStringLiteral("abc")));
    EXPECT_EQ(rows->value(1), Value(QStringLiteral("abc")));
}

TEST_F(ReaderTest, ReadersOfOneTableRunSideBySideOverManyPages) {
    constexpr int kRows = 5000;
    mkmdb::Database description;
    // 5000 rows, each holding its index and 'row <index>', so the readers cross many pages.
    description.addTable("numbers", {{"n", mkmdb::dbLong}, {"label", mkmdb::dbText, 20}})
        .generateRows(kRows, [](uint64_t index, mkmdb::Row& row) {
            row[0] = static_cast<int64_t>(index);
            row[1] = "row " + std::to_string(index);
        });
    const auto db = write(description);
    ASSERT_TRUE(db);
    // Opening by 'NUMBERS' succeeds for a table written as 'numbers', and tableName answers the
    // stored spelling.
    auto outer = reader(*db, QStringLiteral("NUMBERS"));
    auto inner = reader(*db, QStringLiteral("numbers"));
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(outer->tableName(), QStringLiteral("numbers"));
    for (int i = 0; i < kRows; ++i) {
        ASSERT_TRUE(advance(*outer));
        ASSERT_EQ(outer->value(0), Value(int32_t{i}));
        // The second reader runs at its own pace: one row of it for every two of the first.
        if (i % 2 == 0) {
            ASSERT_TRUE(advance(*inner));
            ASSERT_EQ(inner->value(0), Value(int32_t{i / 2}));
            ASSERT_EQ(inner->value(1), Value(QStringLiteral("row %1").arg(i / 2)));
        }
        // Read after the second reader has moved, the first reader's label shows the two keep
        // separate positions.
        ASSERT_EQ(outer->value(1), Value(QStringLiteral("row %1").arg(i)));
    }
    // By the end the first reader has read all 5000 rows and the second 2500, rows 0 to 2499.
    EXPECT_FALSE(advance(*outer));
}

TEST_F(ReaderTest, SystemTablesReadLikeAnyOther) {
    mkmdb::Database description;
    description.addTable("T", {{"n", mkmdb::dbLong}}).addRow({1});
    mkmdb::SelectQuery query;
    query.sources = {{"T", ""}};
    query.columns = {{"*", ""}};
    description.addQuery("Q", query);
    const auto db = write(description);
    ASSERT_TRUE(db);
    // The query is written into MSysQueries, which opens through openTable like any user table.
    EXPECT_EQ(db->queryNames(), QStringList({"Q"}));
    auto rows = reader(*db, QStringLiteral("MSysQueries"));
    ASSERT_TRUE(rows);
    // The column is found by name, so its position among MSysQueries' fields is not relied on.
    int name1 = -1;
    for (int i = 0; i < rows->columnCount(); ++i)
        if (rows->fields()[i].name == QStringLiteral("Name1")) name1 = i;
    ASSERT_GE(name1, 0);
    bool namesTheTable = false;
    while (advance(*rows)) namesTheTable = namesTheTable || rows->value(name1) == Value(QStringLiteral("T"));
    EXPECT_TRUE(namesTheTable);
}

}  // namespace
