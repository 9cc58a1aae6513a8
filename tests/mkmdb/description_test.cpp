#include "description.h"
#include "mdb_read.h"
#include "row_generator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDate>
#include <QTemporaryDir>

namespace mkmdb {
namespace {

using test::ReadValue;
using Rows = std::vector<std::vector<ReadValue>>;

std::string describeTable(const std::string& columns, const std::string& rows)
{
    return R"({"tables": [{"name": "受注", "columns": [)" + columns + R"(], "rows": [)" + rows +
           "]}]}";
}

TEST(Description, InlineRowsOfEveryTypeReadBack)
{
    const std::string json = describeTable(
        R"({"name": "可", "type": 1}, {"name": "小", "type": 2}, {"name": "整", "type": 3},
           {"name": "長", "type": 4}, {"name": "金", "type": 5}, {"name": "単", "type": 6},
           {"name": "倍", "type": 7}, {"name": "日", "type": 8}, {"name": "バ", "type": 9, "size": 4},
           {"name": "文", "type": 10, "size": 5, "compressed": false}, {"name": "O", "type": 11},
           {"name": "メ", "type": 12})",
        R"([true, 1, -2, 3, "12.3456", 0.5, 1.25, "2024-01-31 08:09:10", {"hex": "0aff"},
            "日本", {"hex": "01"}, "メモ"],
           [false, null, null, null, 7, null, null, "2024-02-01", null, null, null, null])");
    auto db = parseDescription(json);
    ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    QTemporaryDir dir;
    const auto file = dir.filePath("d.mdb").toStdString();
    ASSERT_TRUE(db->write(file).ok());
    const auto read = test::readTable(file, "受注");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rows,
              (Rows{{"1", "1", "-2", "3", "12.3456", "0.5", "1.25", "2024-01-31 08:09:10",
                     "0aff", "日本", "01", "メモ"},
                    {"0", {}, {}, {}, "7.0000", {}, {}, "2024-02-01 00:00:00", {}, {}, {}, {}}}));
}

TEST(Description, ChoosesTheSortOrder)
{
    const auto general = parseDescription(describeTable(R"({"name": "番号", "type": 4})", "[1]"));
    ASSERT_TRUE(general.ok());
    EXPECT_EQ(general->sortOrder(), kGeneralSortOrder);
    const auto japanese = parseDescription(R"({"sortOrder": 1041, "tables": []})");
    ASSERT_TRUE(japanese.ok()) << japanese.error().message.toStdString();
    EXPECT_EQ(japanese->sortOrder(), kJapaneseSortOrder);
}

struct BadDescription {
    const char* label;
    std::string json;
    std::vector<std::string> mentions;
};

std::ostream& operator<<(std::ostream& out, const BadDescription& c)
{
    return out << c.label;
}

class RefusedDescription : public ::testing::TestWithParam<BadDescription> {};

TEST_P(RefusedDescription, NamesWhereItIsWrong)
{
    const auto db = parseDescription(GetParam().json);
    ASSERT_FALSE(db.ok());
    const std::string message = db.error().message.toStdString();
    for (const auto& mention : GetParam().mentions)
        EXPECT_NE(message.find(mention), std::string::npos) << message << " lacks " << mention;
}

const std::string kLongColumns = R"({"name": "番号", "type": 4}, {"name": "日付", "type": 8})";

INSTANTIATE_TEST_SUITE_P(
    Description, RefusedDescription,
    ::testing::Values(
        BadDescription{"NotJson", "{\"tables\": [", {"not valid JSON"}},
        BadDescription{"NoTables", "{}", {"\"tables\""}},
        BadDescription{"ColumnWithoutType", describeTable(R"({"name": "番号"})", ""),
                       {"\"受注\"", "\"番号\"", "\"type\""}},
        BadDescription{"TextForAnInteger", describeTable(kLongColumns, R"([1, null], ["二", null])"),
                       {"\"受注\"", "row 2", "\"番号\"", "not an integer"}},
        BadDescription{"BadDate", describeTable(kLongColumns, R"([1, "2024-02-30"])"),
                       {"\"受注\"", "row 1", "\"日付\"", "yyyy-mm-dd"}},
        BadDescription{"ShortRow", describeTable(kLongColumns, R"([1])"),
                       {"\"受注\"", "row 1", "2 values"}},
        BadDescription{"GeneratorForNoColumn",
                       R"({"tables": [{"name": "大", "columns": [{"name": "a", "type": 4}],
                           "generate": {"rows": 3, "columns": {"b": {"sequence": 1}}}}]})",
                       {"\"大\"", "no column \"b\""}},
        BadDescription{"GeneratorNullYesNo",
                       R"({"tables": [{"name": "大", "columns": [{"name": "a", "type": 1}],
                           "generate": {"rows": 3, "columns": {"a": {"nulls": 0.5}}}}]})",
                       {"\"大\"", "\"a\"", "Null"}},
        BadDescription{"SortOrderNotANumber", R"({"sortOrder": "ja", "tables": []})", {"\"sortOrder\"", "integer"}},
        BadDescription{"SortOrderOutOfRange", R"({"sortOrder": 70000, "tables": []})", {"\"sortOrder\"", "1041"}},
        BadDescription{"QueryWithoutForm", R"({"tables": [], "queries": [{"name": "Q"}]})",
                       {"query \"Q\"", "\"select\" or \"rows\""}}),
    [](const auto& info) { return std::string(info.param.label); });

nlohmann::json generatorRecipe()
{
    return nlohmann::json::parse(R"({
        "rows": 2000, "seed": 42,
        "columns": {
            "番号": {"sequence": 100},
            "金額": {"min": 10, "max": 20, "nulls": 0.25},
            "区分": {"values": ["A", "B"]},
            "日付": {"min": "today-10", "max": "today"},
            "名前": {"alphabet": "あい", "length": [2, 3]}
        }})");
}

const std::vector<Column> kGeneratedColumns{{"番号", dbLong}, {"金額", dbCurrency},
                                            {"区分", dbText, 1}, {"日付", dbDate},
                                            {"名前", dbText, 3}};

std::vector<Row> generate(const nlohmann::json& recipe)
{
    auto generated = makeRowGenerator(recipe, kGeneratedColumns);
    EXPECT_TRUE(generated.ok());
    std::vector<Row> rows;
    Row row(kGeneratedColumns.size());
    for (uint64_t i = 0; i < generated->rowCount; ++i) {
        generated->generator(i, row);
        rows.push_back(row);
    }
    return rows;
}

TEST(Generator, FollowsItsRecipeAndRepeatsForTheSameSeed)
{
    const auto rows = generate(generatorRecipe());
    ASSERT_EQ(rows.size(), 2000u);
    EXPECT_EQ(rows, generate(generatorRecipe()));
    auto otherSeed = generatorRecipe();
    otherSeed["seed"] = 43;
    EXPECT_NE(rows, generate(otherSeed));

    const double today = dateTime(QDate::currentDate().year(), QDate::currentDate().month(),
                                  QDate::currentDate().day())
                             .days;
    int nulls = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        EXPECT_EQ(row[0], Value(int64_t(100 + i)));
        if (row[1].isNull()) {
            ++nulls;
        } else {
            const auto amount = std::get<Currency>(row[1].variant()).scaled;
            EXPECT_TRUE(amount >= 100000 && amount <= 200000) << amount;
        }
        EXPECT_TRUE(row[2] == Value("A") || row[2] == Value("B"));
        const double day = std::get<DateTime>(row[3].variant()).days;
        EXPECT_TRUE(day >= today - 10 && day <= today) << day;
        const auto& name = std::get<std::string>(row[4].variant());
        EXPECT_TRUE(name.size() == 6 || name.size() == 9) << name;  // two or three kana
    }
    EXPECT_NEAR(nulls, 500, 100);
}

}  // namespace
}  // namespace mkmdb
