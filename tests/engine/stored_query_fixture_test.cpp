#include "common/error_catalog.h"
#include "engine/results/query_fields.h"
#include "engine/results/recordset.h"
#include "engine/stored/stored_query.h"
#include "mdb/database.h"
#include "query_fixture.h"

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::engine;
using namespace tolvik::mdb;

namespace {

class StoredQueryFixture : public tolvik::test::OpenedQueryFixture {
protected:
    // On a failed lookup this records a non-fatal failure naming the query and returns an empty
    // string, so the remaining comparisons in the test still run.
    std::string sqlOf(const char* name) {
        const auto query = storedQuery(*database, QString::fromUtf8(name));
        EXPECT_TRUE(query.ok()) << name;
        if (!query) return {};
        // `query` is const and `QString::replace` changes its string in place, so the text is
        // copied first.
        return QString(query->sql).replace(QLatin1String("\r\n"), QLatin1String("\n")).toStdString();
    }
};

TEST_F(StoredQueryFixture, RebuildsQueriesOverQueries) {
    EXPECT_EQ(sqlOf("大口"),
              "SELECT 売上明細.番号, 売上明細.得意先, 売上明細.金額\n"
              "FROM 売上明細\n"
              "WHERE (((売上明細.金額)>100));\n");
    EXPECT_EQ(sqlOf("大口倍額"),
              "SELECT 大口.番号, [大口].[金額]*2 AS 倍額\n"
              "FROM 大口;\n");
    EXPECT_EQ(sqlOf("大口合計"),
              "SELECT Sum(大口倍額.倍額) AS 合計\n"
              "FROM 大口倍額;\n");
    // A parenthesised derived table comes back as written, not rewritten into the bracketed form
    // of the stored query.
    EXPECT_EQ(sqlOf("大口件数"),
              "SELECT Count(*) AS 件数\n"
              "FROM (SELECT 番号 FROM 売上明細 WHERE 金額 > 100) AS 大;\n");
    // The bracket-and-dot derived table also keeps its own form, not the parenthesised one of
    // 大口件数.
    EXPECT_EQ(sqlOf("大口件数旧式"),
              "SELECT Count(*) AS 件数\n"
              "FROM [SELECT 番号 FROM 売上明細 WHERE 金額 > 100]. AS 大;\n");
    // 循環A reads 循環B. Its text still rebuilds, although running it is refused with `kTooComplex` in
    // the run tests.
    EXPECT_EQ(sqlOf("循環A"), "SELECT 循環B.*\nFROM 循環B;\n");
}

TEST_F(StoredQueryFixture, KeepsFormReferencesInTheirOwnCase) {
    // The form reference keeps the lower-case `forms` it was stored with; the next query keeps
    // `Forms`.
    EXPECT_EQ(sqlOf("画面小文字"),
              "SELECT 売上明細.番号\n"
              "FROM 売上明細\n"
              "WHERE (((売上明細.番号)=[forms]![受注入力]![番号]));\n");
    EXPECT_EQ(sqlOf("画面大文字"),
              "SELECT 売上明細.番号\n"
              "FROM 売上明細\n"
              "WHERE (((売上明細.番号)=[Forms]![受注入力]![番号]));\n");
}

TEST_F(StoredQueryFixture, RebuildsEveryKind) {
    EXPECT_EQ(sqlOf("年指定"),
              "PARAMETERS 対象年 Short;\n"
              "SELECT 売上明細.番号\n"
              "FROM 売上明細\n"
              "WHERE (((売上明細.年)=[対象年]));\n");
    // Declared parameters come before SELECT, and a form reference declared as a parameter is
    // written with its brackets and `!` separators.
    EXPECT_EQ(sqlOf("得意先指定"),
              "PARAMETERS 得意先名 Text ( 255 ), [Forms]![受注入力]![番号] Long;\n"
              "SELECT 売上明細.金額\n"
              "FROM 売上明細\n"
              "WHERE (((売上明細.得意先)=[得意先名]) AND ((売上明細.番号)>[Forms]![受注入力]![番号]));\n");
    EXPECT_EQ(sqlOf("得意先一覧"),
              "SELECT 得意先 FROM 売上明細 WHERE 年=2023\n"
              "UNION SELECT 得意先 FROM 売上明細 WHERE 年=2024\n"
              "ORDER BY 得意先;\n");
    EXPECT_EQ(sqlOf("年別集計"),
              "TRANSFORM Sum(売上明細.金額) AS 合計\n"
              "SELECT 売上明細.得意先\n"
              "FROM 売上明細\n"
              "GROUP BY 売上明細.得意先\n"
              "PIVOT 売上明細.年;\n");
    // A delete query rebuilds to text too, although running it is refused with `kInvalidOperation`
    // in the run tests.
    EXPECT_EQ(sqlOf("小口削除"),
              "DELETE 売上明細.*\n"
              "FROM 売上明細\n"
              "WHERE (((売上明細.金額)<100));\n");
}

// A stored query is rebuilt once per open database and kept: the window's listing of its
// fields, a statement over it and asking for it again all take the kept one, while another
// database open on the same file keeps its own. What is kept here stands in for the catalog,
// so that taking the kept query shows in what is read.
TEST_F(StoredQueryFixture, IsRebuiltOncePerOpenDatabaseAndKept) {
    int rebuilds = 0;
    const auto standIn = [&]() -> Result<StoredQuery> {
        ++rebuilds;
        // This text differs from the stored 大口倍額: one column, 控え. Any reader that rebuilt from the
        // catalog would see 番号 and 倍額 instead.
        return StoredQuery{QStringLiteral("大口倍額"), QueryKind::Select,
                           QStringLiteral("SELECT 番号 AS 控え FROM 売上明細 WHERE 番号 = 4;"), {}};
    };
    KeptQueries& kept = database->kept<KeptQueries>();
    ASSERT_TRUE(kept.find(database->queryIndex(u"大口倍額"), standIn).ok());

    const auto fields = storedQueryFields(*database, QStringLiteral("大口倍額"));
    ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
    ASSERT_EQ(fields->size(), 1);
    EXPECT_EQ((*fields)[0].name, QStringLiteral("控え"));
    auto rows = Recordset::open(*database, QStringLiteral("SELECT * FROM 大口倍額"));
    ASSERT_TRUE(rows.ok()) << rows.error().message.toStdString();
    EXPECT_EQ((*rows)->fields()[0].name, QStringLiteral("控え"));
    EXPECT_EQ(sqlOf("大口倍額"), "SELECT 番号 AS 控え FROM 売上明細 WHERE 番号 = 4;");
    // Repeated `kept<KeptQueries>()` calls return the same store object, not a fresh one.
    EXPECT_EQ(&database->kept<KeptQueries>(), &kept);
    EXPECT_EQ(rebuilds, 1);

    // A second `Database` on the same file has its own store and rebuilds from the catalog, giving
    // the real two fields, the second of them 倍額.
    auto other = Database::open(database->path());
    ASSERT_TRUE(other.ok()) << other.error().message.toStdString();
    const auto own = storedQueryFields(**other, QStringLiteral("大口倍額"));
    ASSERT_TRUE(own.ok()) << own.error().message.toStdString();
    ASSERT_EQ(own->size(), 2);
    EXPECT_EQ((*own)[1].name, QStringLiteral("倍額"));
}

// A rebuild that fails is not kept: asking again rebuilds.
TEST_F(StoredQueryFixture, AFailedRebuildIsTriedAgain) {
    KeptQueries& kept = database->kept<KeptQueries>();
    const qsizetype index = database->queryIndex(u"大口");
    // The rebuild function returns an error, so `find` reports failure and must not keep anything
    // under this index.
    const auto failed = kept.find(index, [] { return Result<StoredQuery>(Error{kUnrecognisedFormat, QStringLiteral("壊れた")}); });
    ASSERT_FALSE(failed.ok());
    // Because nothing was kept, `storedQuery` rebuilds from the catalog and returns the real text,
    // not the error.
    EXPECT_EQ(sqlOf("大口"),
              "SELECT 売上明細.番号, 売上明細.得意先, 売上明細.金額\n"
              "FROM 売上明細\n"
              "WHERE (((売上明細.金額)>100));\n");
}

}  // namespace
