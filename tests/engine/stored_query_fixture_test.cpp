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
    std::string sqlOf(const char* name) {
        const auto query = storedQuery(*database, QString::fromUtf8(name));
        EXPECT_TRUE(query.ok()) << name;
        if (!query) return {};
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
    EXPECT_EQ(sqlOf("大口件数"),
              "SELECT Count(*) AS 件数\n"
              "FROM (SELECT 番号 FROM 売上明細 WHERE 金額 > 100) AS 大;\n");
    EXPECT_EQ(sqlOf("循環A"), "SELECT 循環B.*\nFROM 循環B;\n");
}

TEST_F(StoredQueryFixture, KeepsFormReferencesInTheirOwnCase) {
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
    EXPECT_EQ(sqlOf("小口削除"),
              "DELETE 売上明細.*\n"
              "FROM 売上明細\n"
              "WHERE (((売上明細.金額)<100));\n");
}

}  // namespace
