/*
 * Writes databases with the mkmdb Database builder and reads them back through the test helpers
 * readTable and readTableNames, checking that names, types, sizes and values survive the round
 * trip. WriterTest gives each test its own temporary folder. EveryType runs one round trip for
 * each TypeCase. Refused builds a database that write must reject, then checks the error message
 * and that no file was written. The remaining tests push on limits: many rows, long memo and OLE
 * values, 255 columns, a nearly full row, and decimal precision and scale.
 */
#include "mdb_read.h"
#include "mkmdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

namespace mkmdb {
namespace {

using test::ReadValue;
using Rows = std::vector<std::vector<ReadValue>>;

// Fixture that owns a fresh QTemporaryDir for each test; the folder and everything written into it
// are removed when the test ends, so tests can reuse names like "type.mdb".
class WriterTest : public ::testing::Test {
protected:
    // Joins a bare file name onto dir_ and returns it as a UTF-8 std::string, the form that
    // Database::write and the readers take.
    std::string path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(WriterTest, SimpleTableReadsBackThroughLibmdb)
{
    Database db;
    // Text size counts characters: the 50 given here is read back below as 100 bytes.
    auto& t = db.addTable("受注", {{"番号", dbLong}, {"名前", dbText, 50}});
    t.addRow({1, "山田"});
    // Checks that Null in a text column reads back as std::nullopt, not as an empty string.
    t.addRow({2, null});
    const auto file = path("simple.mdb");
    ASSERT_TRUE(db.write(file).ok());

    EXPECT_EQ(test::readTableNames(file), std::vector<std::string>{"受注"});
    const auto read = test::readTable(file, "受注");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->columns.size(), 2u);
    EXPECT_EQ(read->columns[0].name, "番号");
    EXPECT_EQ(read->columns[0].type, dbLong);
    EXPECT_EQ(read->columns[1].name, "名前");
    EXPECT_EQ(read->columns[1].type, dbText);
    EXPECT_EQ(read->columns[1].size, 100);  // bytes: two per character
    // The reader reports every value as a string, so the Long 1 comes back as "1".
    EXPECT_EQ(read->rows, (Rows{{"1", "山田"}, {"2", std::nullopt}}));
}

// One round-trip case: the column's type, size and compression flag, the value written, and the
// text the reader reports for it.
struct TypeCase {
    const char* label;
    TypeCode type;
    // Only text and binary cases use size; the others pass 0.
    int size;
    bool compressed;
    Value value;
    ReadValue expected;
};

// Lets gtest print a case by its label in failure messages.
std::ostream& operator<<(std::ostream& out, const TypeCase& c)
{
    return out << c.label;
}

// Parameterised form of WriterTest, so each TypeCase still gets its own temporary folder.
class EveryType : public WriterTest, public ::testing::WithParamInterface<TypeCase> {};

// Each value goes into a table between two other columns, followed by a row of Null, so that
// a value that spills into its neighbours or a wrong null bit shows.
TEST_P(EveryType, ValueAndNullReadBack)
{
    const TypeCase& c = GetParam();
    Database db;
    auto& t = db.addTable("表", {{"前", dbLong}, {"値", c.type, c.size, c.compressed},
                                 {"後", dbText, 10}});
    t.addRow({7, c.value, "終"});
    // Yes/No columns take no Null (the Refused case NullYesNo expects a refusal), so boolean cases
    // skip the Null row.
    const bool nullable = c.type != dbBoolean;
    if (nullable)
        t.addRow({8, null, null});
    const auto file = path("type.mdb");
    const auto written = db.write(file);
    // On failure, prints the writer's own message to show why it refused.
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();

    const auto read = test::readTable(file, "表");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->columns.size(), 3u);
    EXPECT_EQ(read->columns[1].name, "値");
    EXPECT_EQ(read->columns[1].type, c.type);
    // The neighbours "7" and "終" are checked in every case, so a middle value that overruns its
    // space corrupts them and fails the test.
    Rows expected{{"7", c.expected, "終"}};
    if (nullable)
        expected.push_back({"8", std::nullopt, std::nullopt});
    EXPECT_EQ(read->rows, expected);
}

// 9000 ASCII characters, used by the several-page memo case and by the uncompressed memo case.
const std::string kLongAscii(9000, 'x');
// Alternates two characters 6000 times: 6000 characters, each three bytes in UTF-8, so 18000
// bytes.
const std::string kLongJapanese = [] {
    std::string s;
    for (int i = 0; i < 6000; ++i)
        s += i % 2 ? "語" : "日";
    return s;
}();
// Byte i is i*7 taken mod 256; for example, i = 37 gives 259 mod 256 = 3. Because 7 and 256 share
// no factor, every byte value appears.
const Bytes kLongBytes = [] {
    Bytes b(15000);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 7);
    return b;
}();

// Lowercase hex, two digits per byte with the high nibble first, so {0x10, 0xff, 0x01} gives
// "10ff01", the form in which binary values read back.
std::string hexOf(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<TypeCase> typeCases()
{
    // Conversions are expected as well as exact values. Writing -1 to a Yes/No reads back "1". The
    // integer 1500 in a Currency column reads back with four decimals, "1500.0000". A number
    // written to a Date counts days, with the fraction as the time of day, so 45000.5 is noon on
    // the same date as 45000.
    return {
        TypeCase{"YesNoTrue", dbBoolean, 0, true, true, "1"},
        TypeCase{"YesNoFalse", dbBoolean, 0, true, false, "0"},
        TypeCase{"YesNoMinusOne", dbBoolean, 0, true, -1, "1"},
        TypeCase{"Byte", dbByte, 0, true, 255, "255"},
        TypeCase{"IntegerLowest", dbInteger, 0, true, -32768, "-32768"},
        TypeCase{"LongHighest", dbLong, 0, true, 2147483647, "2147483647"},
        TypeCase{"LongLowest", dbLong, 0, true, -2147483647 - 1, "-2147483648"},
        TypeCase{"Currency", dbCurrency, 0, true, currency(-1234, -5678), "-1234.5678"},
        TypeCase{"CurrencyFromInteger", dbCurrency, 0, true, 1500, "1500.0000"},
        TypeCase{"CurrencyFromDouble", dbCurrency, 0, true, 0.125, "0.1250"},
        TypeCase{"Single", dbSingle, 0, true, 3.25f, "3.25"},
        TypeCase{"Double", dbDouble, 0, true, -0.5, "-0.5"},
        TypeCase{"Date", dbDate, 0, true, dateTime(2024, 2, 29, 13, 45, 30),
                 "2024-02-29 13:45:30"},
        TypeCase{"DateFromDays", dbDate, 0, true, 45000.5, "2023-03-15 12:00:00"},
        TypeCase{"DateFromWholeDays", dbDate, 0, true, 45000, "2023-03-15 00:00:00"},
        // libmdb hands binary values over as C strings: they must not start with a zero byte.
        TypeCase{"Binary", dbBinary, 8, true, Bytes{0x10, 0xff, 0x01}, "10ff01"},
        TypeCase{"TextCompressed", dbText, 20, true, "Tokyo 2024", "Tokyo 2024"},
        TypeCase{"TextUncompressed", dbText, 20, false, "Tokyo 2024", "Tokyo 2024"},
        TypeCase{"TextJapanese", dbText, 10, true, "東京都千代田区", "東京都千代田区"},
        TypeCase{"TextLatin1", dbText, 10, true, "Müller", "Müller"},
        TypeCase{"TextFullLength", dbText, 255, true, std::string(255, 'a'),
                 std::string(255, 'a')},
        TypeCase{"MemoInline", dbMemo, 0, true, "短いメモ", "短いメモ"},
        TypeCase{"MemoOnePage", dbMemo, 0, true, std::string(3000, 'm'), std::string(3000, 'm')},
        TypeCase{"MemoSeveralPages", dbMemo, 0, true, kLongAscii, kLongAscii},
        TypeCase{"MemoJapaneseSeveralPages", dbMemo, 0, true, kLongJapanese, kLongJapanese},
        TypeCase{"MemoUncompressed", dbMemo, 0, false, kLongAscii, kLongAscii},
        TypeCase{"OleInline", dbLongBinary, 0, true, Bytes{1, 2, 3}, "010203"},
        TypeCase{"OleOnePage", dbLongBinary, 0, true, Bytes(2000, 0xab),
                 hexOf(Bytes(2000, 0xab))},
        TypeCase{"OleSeveralPages", dbLongBinary, 0, true, kLongBytes, hexOf(kLongBytes)}};
}

// Names each instance after its label, for example Writer/EveryType.ValueAndNullReadBack/Currency.
INSTANTIATE_TEST_SUITE_P(Writer, EveryType, ::testing::ValuesIn(typeCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(WriterTest, UnicodeCompressionMakesTheFileSmallerAndReadsTheSame)
{
    // Writes 2000 similar ASCII rows, with or without compression, into a file of the given name
    // and returns that file's size in bytes.
    auto write = [&](bool compressed, const std::string& name) {
        Database db;
        auto& t = db.addTable("T", {{"文", dbText, 100, compressed}});
        for (int i = 0; i < 2000; ++i)
            t.addRow({"row number " + std::to_string(i) + " of the compressed text test"});
        EXPECT_TRUE(db.write(path(name)).ok());
        return QFileInfo(QString::fromStdString(path(name))).size();
    };
    const auto compressedSize = write(true, "c.mdb");
    const auto plainSize = write(false, "p.mdb");
    // The compressed file must be under 70% of the plain one. With a plain file of 100000 bytes,
    // compressedSize*10 must stay below 700000, so the compressed file must be under 70000 bytes.
    EXPECT_LT(compressedSize * 10, plainSize * 7);
    // Compression must not change content: both files must yield identical rows.
    EXPECT_EQ(test::readTable(path("c.mdb"), "T")->rows, test::readTable(path("p.mdb"), "T")->rows);
}

// Many rows spread the table over more pages than a usage map row can list itself, and long
// values interleave their pages with the table's.
TEST_F(WriterTest, LargeTableWithLongValuesReadsBackCompletely)
{
    // 30000 rows, each carrying an 80-character filler, are enough to spread the table over many
    // pages.
    constexpr uint64_t kRows = 30000;
    Database db;
    const std::string filler(80, '-');
    db.addTable("大量", {{"番号", dbLong}, {"名前", dbText, 40}, {"詰め", dbText, 100}, {"メモ", dbMemo}})
        .generateRows(kRows, [&filler](uint64_t i, Row& row) {
            row[0] = int64_t(i);
            row[1] = "名前" + std::to_string(i);
            row[2] = filler;
            // Every thousandth row (0, 1000, …, 29000) gets a 5000-character memo; all other rows
            // hold Null.
            row[3] = i % 1000 == 0 ? Value(std::string(5000, 'z')) : Value(null);
        });
    const auto file = path("large.mdb");
    ASSERT_TRUE(db.write(file).ok());
    // 4096 * 600 = 2457600 bytes. The file has to exceed this, more than 600 pages of 4096 bytes,
    // to exercise the many-pages case.
    ASSERT_GT(QFileInfo(QString::fromStdString(file)).size(), 4096 * 600) << "too few pages";
    const auto read = test::readTable(file, "大量");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->rows.size(), kRows);
    // Samples every 997th row (0, 997, …, 29910), 31 rows spread across the whole table.
    for (uint64_t i = 0; i < kRows; i += 997) {
        EXPECT_EQ(read->rows[i][0], std::to_string(i));
        EXPECT_EQ(read->rows[i][1], "名前" + std::to_string(i));
    }
    // Row 5000 is a multiple of 1000, so it holds the long memo; row 5001 must be Null.
    EXPECT_EQ(read->rows[5000][3], std::string(5000, 'z'));
    EXPECT_EQ(read->rows[5001][3], std::nullopt);
}

// 255 columns need a table definition longer than one page.
TEST_F(WriterTest, WidestTableReadsBack)
{
    std::vector<Column> columns;
    Row row;
    Rows expected(1);
    for (int i = 0; i < 255; ++i) {
        // Even columns are Text and odd columns are Long, all of size 4; the texts "0" to "254"
        // fit within 4 characters.
        columns.push_back({"列番号" + std::to_string(i), i % 2 ? dbLong : dbText, 4});
        // Each cell holds its own column index, as text or as a number, so every cell reads back
        // as the same string.
        row.push_back(i % 2 ? Value(i) : Value(std::to_string(i)));
        expected[0].push_back(std::to_string(i));
    }
    Database db;
    db.addTable("幅", columns).addRow(row);
    const auto file = path("wide.mdb");
    ASSERT_TRUE(db.write(file).ok());
    const auto read = test::readTable(file, "幅");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->columns.size(), 255u);
    EXPECT_EQ(read->columns[254].name, "列番号254");
    EXPECT_EQ(read->rows, expected);
}

// A row of long texts has no room left for short memos: they move onto long value pages.
TEST_F(WriterTest, ShortMemosLeaveAFullRow)
{
    std::vector<Column> columns;
    Row row;
    std::vector<ReadValue> expected;
    // 255 copies of one character: a text at its full size of 255 characters.
    const std::string fullText = [] {
        std::string s;
        for (int i = 0; i < 255; ++i)
            s += "字";
        return s;
    }();
    // Seven full texts plus ten 60-character memos must still fit into one row.
    for (int i = 0; i < 7; ++i) {
        columns.push_back({"文" + std::to_string(i), dbText, 255});
        row.push_back(fullText);
        expected.push_back(fullText);
    }
    for (int i = 0; i < 10; ++i) {
        columns.push_back({"メモ" + std::to_string(i), dbMemo});
        row.push_back(std::string(60, char('a' + i)));
        expected.push_back(std::string(60, char('a' + i)));
    }
    Database db;
    db.addTable("満杯", columns).addRow(row);
    const auto file = path("full.mdb");
    const auto written = db.write(file);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_EQ(test::readTable(file, "満杯")->rows, Rows{expected});

    // An eighth full text makes the row too long, so the write is refused with a message naming
    // the 1-based row and the page limit.
    columns.push_back({"溢れ", dbText, 255});
    row.push_back(fullText);
    Database tooLong;
    tooLong.addTable("満杯", columns).addRow(row);
    const auto refused = tooLong.write(path("overfull.mdb"));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.indexOf("row 1"), -1);
    EXPECT_NE(refused.error().message.indexOf("a page can hold"), -1);
}

TEST_F(WriterTest, SeveralTablesKeepTheirOwnRows)
{
    Database db;
    db.addTable("得意先", {{"ID", dbLong}, {"名前", dbText, 20}}).addRow({1, "山田商店"});
    db.addTable("商品", {{"ID", dbLong}, {"名前", dbText, 20}}).addRow({1, "りんご"});
    db.addTable("空", {{"ID", dbLong}});
    const auto file = path("tables.mdb");
    ASSERT_TRUE(db.write(file).ok());
    // User tables are listed in the order they were added, the empty table included.
    EXPECT_EQ(test::readTableNames(file), (std::vector<std::string>{"得意先", "商品", "空"}));
    EXPECT_EQ(test::readTable(file, "得意先")->rows, (Rows{{"1", "山田商店"}}));
    EXPECT_EQ(test::readTable(file, "商品")->rows, (Rows{{"1", "りんご"}}));
    EXPECT_TRUE(test::readTable(file, "空")->rows.empty());
    // With the second argument true, the list starts with the four catalog tables that the writer
    // creates.
    EXPECT_EQ(test::readTableNames(file, true),
              (std::vector<std::string>{"MSysObjects", "MSysACEs", "MSysQueries",
                                        "MSysRelationships", "得意先", "商品", "空"}));
}

// A database that write must refuse, and the fragments its error message must contain.
struct BadCase {
    const char* label;
    std::function<void(Database&)> build;
    std::vector<std::string> mentions;  // every one appears in the message
};

std::ostream& operator<<(std::ostream& out, const BadCase& c)
{
    return out << c.label;
}

class Refused : public WriterTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(Refused, WithAMessageNamingThePlaceAndNoFile)
{
    const BadCase& c = GetParam();
    Database db;
    c.build(db);
    const auto file = path("refused.mdb");
    const auto written = db.write(file);
    ASSERT_FALSE(written.ok());
    const std::string message = written.error().message.toStdString();
    for (const auto& mention : c.mentions)
        EXPECT_NE(message.find(mention), std::string::npos) << message << " lacks " << mention;
    // After a refused write the folder must be empty: no partial or temporary file may remain.
    EXPECT_TRUE(QDir(dir_.path()).isEmpty()) << "something was left behind";
}

// A row generator that makes one bad value deep into a table.
void badRowAt(Database& db, uint64_t bad)
{
    // Row i holds 300 in the Byte column when i equals bad, and 1 otherwise; 300 is above 255, the
    // largest Byte value the EveryType case reads back.
    db.addTable("生成", {{"番号", dbLong}, {"小", dbByte}})
        .generateRows(5000, [bad](uint64_t i, Row& row) {
            row[0] = int64_t(i);
            row[1] = i == bad ? 300 : 1;
        });
}

// Messages quote table and column names and count rows from 1. badRowAt(db, 4321) fails at
// generator index 4321 and reports it as "row 4322". The second addRow in TextLongerThanItsSize is
// reported as "row 2".
INSTANTIATE_TEST_SUITE_P(
    Writer, Refused,
    ::testing::Values(
        BadCase{"UnknownType",
                [](Database& db) { db.addTable("表", {{"列", 13}}); },
                {"表", "列", "unknown type 13"}},
        BadCase{"TextLongerThanItsSize",
                [](Database& db) {
                    // Size counts characters: "abc" fits a size of 3, but the four characters of
                    // 山田太郎 do not.
                    auto& t = db.addTable("表", {{"番号", dbLong}, {"名前", dbText, 3}});
                    t.addRow({1, "abc"});
                    t.addRow({2, "山田太郎"});
                },
                {"\"表\"", "row 2", "\"名前\"", "4 characters", "size 3"}},
        BadCase{"TextForANumber",
                [](Database& db) { db.addTable("表", {{"数", dbLong}}).addRow({"一"}); },
                {"\"表\"", "row 1", "\"数\"", "text does not fit a Long Integer"}},
        BadCase{"NumberOutOfRange",
                [](Database& db) { db.addTable("表", {{"数", dbInteger}}).addRow({40000}); },
                {"\"表\"", "row 1", "\"数\"", "40000"}},
        BadCase{"NullYesNo",
                [](Database& db) { db.addTable("表", {{"可", dbBoolean}}).addRow({null}); },
                {"\"表\"", "row 1", "\"可\"", "Null"}},
        BadCase{"WrongValueCount",
                [](Database& db) { db.addTable("表", {{"a", dbLong}, {"b", dbLong}}).addRow({1}); },
                {"\"表\"", "row 1", "1 values for 2 columns"}},
        BadCase{"DuplicateTable",
                [](Database& db) {
                    // Table names clash regardless of case, and the message names the later table,
                    // "ORDERS". The same rule makes "msysobjects" clash with the catalog table
                    // MSysObjects.
                    db.addTable("Orders", {{"a", dbLong}});
                    db.addTable("ORDERS", {{"a", dbLong}});
                },
                {"\"ORDERS\"", "same name"}},
        BadCase{"TableNamedLikeACatalogTable",
                [](Database& db) { db.addTable("msysobjects", {{"a", dbLong}}); },
                {"\"msysobjects\"", "same name"}},
        BadCase{"QueryNamedLikeATable",
                [](Database& db) {
                    // A query may not take a table's name either.
                    db.addTable("受注", {{"a", dbLong}});
                    db.addQuery("受注", std::vector<QueryRow>{});
                },
                {"query \"受注\"", "same name"}},
        BadCase{"DuplicateColumn",
                [](Database& db) { db.addTable("表", {{"名前", dbText}, {"名前", dbLong}}); },
                {"\"表\"", "\"名前\"", "same name"}},
        BadCase{"TextSizeTooLarge",
                [](Database& db) { db.addTable("表", {{"名前", dbText, 256}}); },
                {"\"表\"", "\"名前\"", "256"}},
        BadCase{"NoColumns", [](Database& db) { db.addTable("表", {}); }, {"\"表\"", "columns"}},
        BadCase{"EmptyName", [](Database& db) { db.addTable("", {{"a", dbLong}}); }, {"empty"}},
        BadCase{"BadValueDeepInAGeneratedTable", [](Database& db) { badRowAt(db, 4321); },
                {"\"生成\"", "row 4322", "\"小\"", "300"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WriterTest, RefusedWriteLeavesAnEarlierFileAlone)
{
    const auto file = path("keep.mdb");
    {
        // The temporary ofstream is closed at the end of the statement, so the file holds
        // "earlier" before write runs.
        std::ofstream(file) << "earlier";
    }
    Database db;
    // 1000 is out of a Byte column's range, so the write is refused.
    db.addTable("表", {{"数", dbByte}}).addRow({1000});
    EXPECT_FALSE(db.write(file).ok());
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "earlier");
    // Exactly one file must remain: the original, with no temporary file beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
}

TEST(DecimalColumns, RefuseWhatTheirPrecisionAndScaleCannotHold)
{
    // amount allows at most 5 digits, 2 of them after the point, so its largest value is 999.99.
    Column amount{"金額", dbDecimal};
    amount.precision = 5;
    amount.scale = 2;
    const struct {
        Value value;
        const char* mentions;
    } cases[] = {{"1.234", "scale"}, {"1234.5", "precision"}, {"1e3", "not a decimal number"}, {2.5, "does not fit"}};
    for (const auto& c : cases) {
        Database db;
        db.addTable("精密", {amount}).addRow({c.value});
        // Each case gets its own temporary folder.
        QTemporaryDir dir;
        const auto written = db.write(dir.filePath("bad.mdb").toStdString());
        ASSERT_FALSE(written.ok()) << c.mentions;
        EXPECT_NE(written.error().message.toStdString().find(c.mentions), std::string::npos)
            << written.error().message.toStdString();
    }
    Column wide{"広", dbDecimal};
    // A precision of 29 is refused even when the table has no rows.
    wide.precision = 29;
    Database db;
    db.addTable("精密", {wide});
    QTemporaryDir dir;
    EXPECT_FALSE(db.write(dir.filePath("bad.mdb").toStdString()).ok());
}

}  // namespace
}  // namespace mkmdb
