#include "mdb_read.h"
#include "mkmdb.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>

namespace mkmdb {
namespace {

using test::ReadValue;

// A query catalog row as read back: attribute, flag, name1, name2, expression.
using CatalogRow = std::tuple<std::string, ReadValue, ReadValue, ReadValue, ReadValue>;

class QueryTest : public ::testing::Test {
protected:
    std::string write(const Database& db)
    {
        const auto file = dir_.filePath("queries.mdb").toStdString();
        const auto written = db.write(file);
        EXPECT_TRUE(written.ok()) << written.error().message.toStdString();
        return file;
    }

    // The catalog rows of each query, by the query's name, in the order they were stored.
    static std::map<std::string, std::vector<CatalogRow>> catalogRows(const std::string& file)
    {
        const auto objects = test::readTable(file, "MSysObjects");
        const auto queries = test::readTable(file, "MSysQueries");
        std::map<std::string, std::string> nameOfId;
        for (const auto& row : objects->rows) {
            if (row[3] == "5")
                nameOfId[*row[0]] = *row[2];
        }
        std::map<std::string, std::vector<CatalogRow>> result;
        for (const auto& row : queries->rows) {
            EXPECT_TRUE(nameOfId.count(*row[0])) << "a row for no query: " << *row[0];
            result[nameOfId[*row[0]]].emplace_back(*row[1], row[6], row[3], row[4], row[5]);
        }
        return result;
    }

    QTemporaryDir dir_;
};

TEST_F(QueryTest, SelectInPartsBecomesTheRowsAccessWrites)
{
    Database db;
    db.addTable("受注", {{"得意先ID", dbLong}, {"金額", dbCurrency}, {"日付", dbDate}});
    db.addTable("得意先", {{"ID", dbLong}, {"名前", dbText, 40}});
    SelectQuery q;
    q.parameters = {{"開始日", dbDate}};
    q.sources = {{"受注", ""}, {"得意先", "T"}};
    q.columns = {{"[T].[名前]", ""}, {"Sum([受注].[金額])", "合計"}};
    q.joins = {{"受注", "T", "[受注].[得意先ID]=[T].[ID]", SelectQuery::JoinKind::Left}};
    q.where = "[受注].[日付]>=[開始日]";
    q.groupBy = {"[T].[名前]"};
    q.having = "Sum([受注].[金額])>0";
    q.orderBy = {{"Sum([受注].[金額])", true}, {"[T].[名前]", false}};
    q.distinct = true;
    db.addQuery("得意先別合計", q);
    const auto file = write(db);

    EXPECT_EQ(test::readQueryNames(file), std::vector<std::string>{"得意先別合計"});
    const std::vector<CatalogRow> expected{
        {"0", "0", {}, {}, {}},
        {"255", {}, {}, {}, {}},
        {"1", "1", {}, {}, {}},
        {"3", "2", {}, {}, {}},
        {"2", "8", "開始日", {}, {}},
        {"5", {}, "受注", {}, {}},
        {"5", {}, "得意先", "T", {}},
        {"6", "0", {}, {}, "[T].[名前]"},
        {"6", "0", "合計", {}, "Sum([受注].[金額])"},
        {"7", "2", "受注", "T", "[受注].[得意先ID]=[T].[ID]"},
        {"8", {}, {}, {}, "[受注].[日付]>=[開始日]"},
        {"9", "0", {}, {}, "[T].[名前]"},
        {"10", {}, {}, {}, "Sum([受注].[金額])>0"},
        {"11", {}, "D", {}, "Sum([受注].[金額])"},
        {"11", {}, {}, {}, "[T].[名前]"},
    };
    EXPECT_EQ(catalogRows(file)["得意先別合計"], expected);
}

QueryRow raw(int attribute, std::optional<int> flag, std::optional<std::string> name1 = {},
             std::optional<std::string> name2 = {}, std::optional<std::string> expression = {})
{
    return QueryRow{attribute, flag, std::move(name1), std::move(name2), std::move(expression)};
}

TEST_F(QueryTest, RawRowsAreStoredAsGiven)
{
    const std::string longSql = "SELECT * FROM [受注] WHERE " + std::string(3000, ' ') + "1=1";
    const std::vector<QueryRow> unionRows{
        raw(attr::kStart, 0), raw(attr::kEnd, {}), raw(attr::kType, 9), raw(attr::kFlags, 3),
        raw(attr::kInput, {}, {}, "X7YZ_____1", "SELECT 名前 FROM 得意先"),
        raw(attr::kInput, {}, {}, "X7YZ_____2", "SELECT 名前 FROM 仕入先"),
        raw(attr::kOrderBy, {}, {}, {}, "名前")};
    const std::vector<QueryRow> passThroughRows{
        raw(attr::kStart, 0), raw(attr::kEnd, {}), raw(attr::kType, 8),
        raw(attr::kRemoteSql, {}, {}, {}, longSql)};
    Database db;
    db.addTable("受注", {{"ID", dbLong}});
    db.addQuery("和集合", unionRows);
    db.addQuery("パススルー", passThroughRows);
    const auto file = write(db);

    auto asRead = [](const std::vector<QueryRow>& rows) {
        std::vector<CatalogRow> out;
        for (const QueryRow& r : rows) {
            out.emplace_back(std::to_string(r.attribute),
                             r.flag ? ReadValue(std::to_string(*r.flag)) : std::nullopt, r.name1,
                             r.name2, r.expression);
        }
        return out;
    };
    auto rows = catalogRows(file);
    EXPECT_EQ(rows["和集合"], asRead(unionRows));
    EXPECT_EQ(rows["パススルー"], asRead(passThroughRows));
    // The catalog's flags name the query type as Access sets them.
    std::map<std::string, ReadValue> flags;
    const auto objects = test::readTable(file, "MSysObjects");
    for (const auto& row : objects->rows)
        flags[*row[2]] = row[7];
    EXPECT_EQ(flags["和集合"], "128");
    EXPECT_EQ(flags["パススルー"], "112");
}

// Queries over queries, a cycle and form references: what the stored query rebuilding has to
// cope with. The writer stores them as they are; it does not resolve names.
TEST_F(QueryTest, QueriesOverQueriesCyclesAndFormReferencesAreWritable)
{
    auto over = [](const std::string& source, const std::string& where = "") {
        SelectQuery q;
        q.sources = {{source, ""}};
        q.columns = {{"[" + source + "].*", ""}};
        q.where = where;
        return q;
    };
    Database db;
    db.addTable("受注", {{"番号", dbLong}}).addRow({1});
    db.addQuery("段1", over("受注"));
    db.addQuery("段2", over("段1"));
    db.addQuery("段3", over("段2"));
    db.addQuery("輪A", over("輪B"));
    db.addQuery("輪B", over("輪A"));
    db.addQuery("フォーム小", over("受注", "[受注].[番号]=[forms]![受注入力]![番号]"));
    db.addQuery("フォーム大", over("受注", "[受注].[番号]=[Forms]![受注入力]![番号]"));
    const auto file = write(db);

    EXPECT_EQ(test::readQueryNames(file),
              (std::vector<std::string>{"段1", "段2", "段3", "輪A", "輪B", "フォーム小",
                                        "フォーム大"}));
    auto rows = catalogRows(file);
    EXPECT_EQ(std::get<2>(rows["段3"][4]), "段2");
    EXPECT_EQ(std::get<2>(rows["輪A"][4]), "輪B");
    EXPECT_EQ(std::get<4>(rows["フォーム小"].back()), "[受注].[番号]=[forms]![受注入力]![番号]");
    EXPECT_EQ(std::get<4>(rows["フォーム大"].back()), "[受注].[番号]=[Forms]![受注入力]![番号]");
}

}  // namespace
}  // namespace mkmdb
