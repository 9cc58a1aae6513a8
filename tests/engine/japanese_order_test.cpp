// Text under a database's sort order: a Japanese database compares, groups and sorts kana,
// width and case variants as one and kanji in JIS order; a General one keeps comparing without
// regard to case only. The same statements run on both databases, written from the same rows.

#include "engine_fixture.h"

#include "engine/values/like.h"
#include "engine/values/text_order.h"

#include "mkmdb.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace tolvik::engine::testing {
namespace {

// 顧客 (番号 Long, 名前 Text, 読み Text): the same names written in kana, width and case
// variants, voiced and unvoiced kana, and kanji names.
const char* const kNames[] = {
    "サトウ", "さとう", "ｻﾄｳ",  // 1-3: one name in katakana, hiragana and half-width katakana
    "ガ",     "カ",     "ｶﾞ",  "が",  // 4-7: voiced and unvoiced
    "ABC",    "ａｂｃ", "ＡＢＣ", "abc",  // 8-11: case and width
    "123",    "１２３",  // 12-13: digits in both widths
    "阿部",   "伊藤",   "江藤", "小川", "上田",  // 14-18: kanji, in JIS order
};

class SortOrderDatabases {
public:
    static SortOrderDatabases& instance() {
        static SortOrderDatabases databases;
        return databases;
    }
    const mdb::Database& japanese() const { return **japanese_; }
    const mdb::Database& general() const { return **general_; }

private:
    SortOrderDatabases() : japanese_(write(mkmdb::kJapaneseSortOrder)), general_(write(mkmdb::kGeneralSortOrder)) {}

    Result<std::shared_ptr<mdb::Database>> write(uint16_t sortOrder) {
        const QString path = dir_.filePath(QStringLiteral("order%1.mdb").arg(sortOrder));
        mkmdb::Database db;
        db.setSortOrder(sortOrder);
        auto& customers = db.addTable("顧客", {{"番号", mkmdb::dbLong}, {"名前", mkmdb::dbText, 20}, {"読み", mkmdb::dbText, 20}});
        int number = 0;
        for (const char* name : kNames) {
            ++number;
            customers.addRow({number, name, number % 2 == 0 ? "あ" : "ｱ"});
        }
        customers.addRow({++number, mkmdb::null, "ア"});
        if (const auto written = db.write(path.toStdString()); !written) return written.error();
        return mdb::Database::open(path);
    }

    QTemporaryDir dir_;
    Result<std::shared_ptr<mdb::Database>> japanese_;
    Result<std::shared_ptr<mdb::Database>> general_;
};

struct OrderCase {
    const char* sql;
    const char* japanese;
    const char* general;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.sql; }

class UnderSortOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(UnderSortOrder, JapaneseFoldsKanaWidthAndCaseWhileGeneralFoldsCaseOnly) {
    const SortOrderDatabases& dbs = SortOrderDatabases::instance();
    const QString sql = QString::fromUtf8(GetParam().sql);
    EXPECT_EQ(run(dbs.japanese(), sql).toStdString(), GetParam().japanese) << "Japanese";
    EXPECT_EQ(run(dbs.general(), sql).toStdString(), GetParam().general) << "General";
}

INSTANTIATE_TEST_SUITE_P(
    Equality, UnderSortOrder,
    ::testing::Values(
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 = 'サトウ' ORDER BY 番号", "1\n2\n3", "1"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 = 'ｻﾄｳ' ORDER BY 番号", "1\n2\n3", "3"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 = 'ガ' ORDER BY 番号", "4\n6\n7", "4"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 = 'カ' ORDER BY 番号", "5", "5"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 = 'abc' ORDER BY 番号", "8\n9\n10\n11", "8\n11"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 = '123' ORDER BY 番号", "12\n13", "12"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 <> 'さとう' AND 番号 <= 5 ORDER BY 番号", "4\n5", "1\n3\n4\n5"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 > 'カ' AND 名前 < 'サ' ORDER BY 番号", "4\n6\n7", "4"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 >= 'が' AND 名前 <= 'ｶﾞ' AND 番号 <= 7 ORDER BY 番号", "4\n6\n7",
                  "1\n2\n4\n5\n6\n7"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Between '阿' And '江藤' ORDER BY 番号", "14\n15\n16", "16"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 In ('さとう', 'ABC') ORDER BY 番号", "1\n2\n3\n8\n9\n10\n11", "2\n8\n11"},
        OrderCase{"SELECT Count(*) FROM 顧客 AS a INNER JOIN 顧客 AS b ON a.名前 = b.名前 WHERE a.番号 = 1", "3", "1"}));

INSTANTIATE_TEST_SUITE_P(
    Like, UnderSortOrder,
    ::testing::Values(
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like 'ｻﾄ*' ORDER BY 番号", "1\n2\n3", "3"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like 'さ?う' ORDER BY 番号", "1\n2\n3", "2"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like 'ｶﾞ' ORDER BY 番号", "4\n6\n7", "6"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like '?' ORDER BY 番号", "4\n5\n6\n7", "4\n5\n7"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like '[か-こ]' ORDER BY 番号", "4\n5\n6\n7", "7"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like '[!か]' ORDER BY 番号", "4\n6\n7", "4\n5\n7"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like '[a]B*' ORDER BY 番号", "8\n9\n10\n11", "8\n11"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like '###' ORDER BY 番号", "12\n13", "12"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 名前 Like '*藤' ORDER BY 番号", "15\n16", "15\n16"}));

INSTANTIATE_TEST_SUITE_P(
    GroupingAndSorting, UnderSortOrder,
    ::testing::Values(
        // The group shows its first row's spelling; groups come in the order's sequence.
        OrderCase{"SELECT 名前, Count(*) FROM 顧客 WHERE 番号 <= 7 GROUP BY 名前", "カ|1\nガ|3\nサトウ|3",
                  "が|1\nさとう|1\nカ|1\nガ|1\nサトウ|1\nｶﾞ|1\nｻﾄｳ|1"},
        // The value picker's list: one entry for each value, in the order's sequence.
        OrderCase{"SELECT 読み FROM 顧客 GROUP BY 読み", "ｱ", "あ\nア\nｱ"},
        OrderCase{"SELECT Count(*) FROM (SELECT DISTINCT 名前 FROM 顧客 WHERE 番号 Between 8 And 13)", "2", "4"},
        OrderCase{"SELECT 名前 FROM 顧客 WHERE 番号 >= 14 ORDER BY 名前", "Null\n阿部\n伊藤\n江藤\n小川\n上田",
                  "Null\n上田\n伊藤\n小川\n江藤\n阿部"},
        OrderCase{"SELECT 名前 FROM 顧客 WHERE 番号 >= 14 ORDER BY 名前 DESC", "上田\n小川\n江藤\n伊藤\n阿部\nNull",
                  "阿部\n江藤\n小川\n伊藤\n上田\nNull"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 番号 <= 7 ORDER BY 名前, 番号 DESC", "5\n7\n6\n4\n3\n2\n1",
                  "7\n2\n5\n4\n1\n6\n3"},
        OrderCase{"SELECT 番号 FROM 顧客 WHERE 番号 <= 3 ORDER BY 読み, 名前, 番号", "1\n2\n3", "2\n1\n3"},
        OrderCase{"SELECT TOP 2 番号 FROM 顧客 WHERE 番号 <= 7 ORDER BY 名前 DESC", "1\n2\n3", "3\n6"},
        OrderCase{"SELECT Min(名前), Max(名前) FROM 顧客 WHERE 番号 >= 14", "阿部|上田", "上田|阿部"},
        OrderCase{"SELECT 名前 FROM 顧客 WHERE 番号 Between 14 And 15 UNION SELECT 名前 FROM 顧客 WHERE 番号 = 18 ORDER BY 名前",
                  "阿部\n伊藤\n上田", "上田\n伊藤\n阿部"},
        OrderCase{"TRANSFORM Count(*) SELECT 読み FROM 顧客 WHERE 番号 <= 3 GROUP BY 読み PIVOT 名前", "ｱ|3", "あ|1|Null|Null\nｱ|Null|1|1"}));

INSTANTIATE_TEST_SUITE_P(
    Functions, UnderSortOrder,
    ::testing::Values(
        OrderCase{"SELECT StrComp('さとう', 'ｻﾄｳ'), StrComp('カ', 'ガ'), StrComp('ABC', 'ａｂｃ', 1), StrComp('ABC', 'abc', 0)",
                  "0|-1|0|-1", "-1|-1|-1|-1"},
        OrderCase{"SELECT InStr('株式会社サトウ', 'ｻﾄｳ'), InStr(1, 'ｶﾞｶﾞ', 'が'), InStr(1, 'abc', 'B', 0)", "5|1|0", "0|0|0"},
        OrderCase{"SELECT InStrRev('ｶﾞカガ', 'が'), Replace('ｻﾄｳさん', 'サトウ', '佐藤')", "4|佐藤さん", "0|ｻﾄｳさん"}));

TEST(SortOrderHeader, TheDatabaseSaysWhichOrderItsTextComparesIn) {
    const SortOrderDatabases& dbs = SortOrderDatabases::instance();
    EXPECT_EQ(dbs.japanese().sortOrder(), 1041);
    EXPECT_EQ(dbs.general().sortOrder(), 1033);
    EXPECT_EQ(TextOrder::ofSortOrder(1041).kind(), TextOrder::Japanese);
    EXPECT_EQ(TextOrder::ofSortOrder(1033).kind(), TextOrder::General);
    EXPECT_EQ(TextOrder::ofSortOrder(0).kind(), TextOrder::General);
    // Jet 3 and ACE keep it elsewhere in their headers than Jet 4.
    const QString testdata = QStringLiteral(TOLVIK_TESTDATA_DIR);
    if (!QFileInfo::exists(testdata)) GTEST_SKIP() << "no real databases beside the project (" << testdata.toStdString() << ")";
    for (const char* file : {"nwind.mdb", "testV2000.mdb", "ASampleDatabase.accdb"}) {
        SCOPED_TRACE(file);
        const auto db = mdb::Database::open(QDir(testdata).filePath(QString::fromUtf8(file)));
        ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
        EXPECT_EQ((*db)->sortOrder(), 1033);
    }
}

// The bundled sample is a Japanese user's database: its readings group as Japanese ones do.
TEST(SampleDatabase, IsWrittenWithTheJapaneseSortOrder) {
    const QString sample = QStringLiteral(TOLVIK_BINARY_DIR "/sample/sample.mdb");
    if (!QFileInfo::exists(sample)) GTEST_SKIP() << "the sample database was not built: " << sample.toStdString();
    const auto db = mdb::Database::open(sample);
    ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    EXPECT_EQ((*db)->sortOrder(), 1041);
    EXPECT_EQ(run(**db, QStringLiteral("SELECT Count(*) FROM 得意先 WHERE フリガナ = 'ﾔﾏﾀﾞｼｮｳﾃﾝ'")), QStringLiteral("1"));
}

// Sort keys and the comparison agree: equal keys exactly for texts that compare equal, and the
// keys' byte order is the comparison's order.
TEST(JapaneseTextOrder, KeysOrderAsTheComparisonDoes) {
    const TextOrder japanese(TextOrder::Japanese);
    std::vector<QByteArray> texts;
    for (const char* name : kNames) texts.push_back(QByteArray(name));
    for (const char* more : {"", "さ", "サトー", "ｻﾄｰ", "ぱ", "ﾊﾟ", "は", "ば", "Ａ", "a b", "ab"}) texts.push_back(QByteArray(more));
    const auto key = [&](const QByteArray& t) {
        std::string k;
        japanese.appendKey(reinterpret_cast<const unsigned char*>(t.constData()), size_t(t.size()), k);
        return k;
    };
    for (const QByteArray& a : texts)
        for (const QByteArray& b : texts) {
            SCOPED_TRACE(a.toStdString() + " : " + b.toStdString());
            const int c = japanese.compare(reinterpret_cast<const unsigned char*>(a.constData()), size_t(a.size()),
                                           reinterpret_cast<const unsigned char*>(b.constData()), size_t(b.size()));
            const int k = key(a).compare(key(b));
            EXPECT_EQ(c, k < 0 ? -1 : k > 0 ? 1 : 0);
            EXPECT_EQ(c, japanese.compare(QString::fromUtf8(a), QString::fromUtf8(b)));
        }
}

// The table's own check of a Like (and whatever comparison it may take up) never answers other
// than SQLite's: random conditions over kana, width and case variants, each run as it is, where
// the table applies it, and inside IIf, where SQLite does.
TEST(JapaneseTextOrder, TheTablesConditionsAnswerAsTheGeneralPath) {
    const SortOrderDatabases& dbs = SortOrderDatabases::instance();
    const QStringList pieces = {QStringLiteral("さ"), QStringLiteral("ｻ"), QStringLiteral("サ"), QStringLiteral("ト"),
                                QStringLiteral("ｳ"),  QStringLiteral("ｶﾞ"), QStringLiteral("カ"), QStringLiteral("が"),
                                QStringLiteral("a"),  QStringLiteral("Ｂ"), QStringLiteral("c"),  QStringLiteral("１"),
                                QStringLiteral("2"),  QStringLiteral("藤"), QStringLiteral("*"),  QStringLiteral("?"),
                                QStringLiteral("#"),  QStringLiteral("[か-こ]"), QStringLiteral("[!ｱ-ｵ]")};
    const QStringList comparisons = {QStringLiteral("Like"), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">="),
                                     QStringLiteral("<>")};
    std::mt19937 random(20241214);
    for (int i = 0; i < 300; ++i) {
        QString pattern;
        for (int n = 1 + int(random() % 4); n > 0; --n) pattern += pieces[qsizetype(random() % pieces.size())];
        const QString op = comparisons[qsizetype(random() % comparisons.size())];
        const QString condition = QStringLiteral("名前 %1 '%2'").arg(op, pattern);
        SCOPED_TRACE(condition.toStdString());
        for (const mdb::Database* db : {&dbs.japanese(), &dbs.general()}) {
            const QString select = QStringLiteral("SELECT 番号 FROM 顧客 WHERE ");
            EXPECT_EQ(run(*db, select + condition), run(*db, select + QStringLiteral("IIf(%1, True, False)").arg(condition)));
        }
    }
}

}  // namespace
}  // namespace tolvik::engine::testing
