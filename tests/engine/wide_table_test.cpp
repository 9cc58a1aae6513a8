// A table of 255 columns, as many as a table may have: conditions and select lists on its last
// columns, which the table applies and reads itself, give what SQLite's own check gives.

#include "engine_fixture.h"

#include "mkmdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvik::engine::testing {
namespace {

constexpr int kColumns = 255;

// 広い: c0 the row's number 1..6; c1..c249 Long, n * 100 + i in row n; then
//   c250 Text, c251 Long, c252 Currency, c253 Double, c254 Memo.
class WideTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        std::vector<mkmdb::Column> columns;
        for (int i = 0; i < 250; ++i) columns.push_back({"c" + std::to_string(i), mkmdb::dbLong});
        columns.push_back({"c250", mkmdb::dbText, 20});
        columns.push_back({"c251", mkmdb::dbLong});
        columns.push_back({"c252", mkmdb::dbCurrency});
        columns.push_back({"c253", mkmdb::dbDouble});
        columns.push_back({"c254", mkmdb::dbMemo});
        mkmdb::Database description;
        auto& table = description.addTable("広い", columns);
        using mkmdb::currency;
        using mkmdb::null;
        const std::vector<mkmdb::Value> last[] = {
            {"apple", 5, currency(1, 5000), 0.5, "xyz"},
            {"Banana", -1, currency(2, 2500), 0.25, "abz"},
            {"cherry", 7, currency(0), 1e10, null},
            {null, null, currency(3), -3.0, "x"},
            {"avocado", 2, null, 0.0, "xz"},
            {"date", 10, currency(1), null, "Z"},
        };
        for (int n = 1; n <= 6; ++n) {
            mkmdb::Row row{n};
            for (int i = 1; i < 250; ++i) row.push_back(n * 100 + i);
            for (const mkmdb::Value& value : last[n - 1]) row.push_back(value);
            table.addRow(row);
        }
        const QString path = dir_->filePath(QStringLiteral("wide.mdb"));
        const auto written = description.write(path.toStdString());
        ASSERT_TRUE(written.ok());
        auto opened = mdb::Database::open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        database_ = new std::shared_ptr<mdb::Database>(*opened);
    }
    static void TearDownTestSuite() {
        delete database_;
        delete dir_;
    }
    static const mdb::Database& database() { return **database_; }

private:
    static inline QTemporaryDir* dir_ = nullptr;
    static inline std::shared_ptr<mdb::Database>* database_ = nullptr;
};

TEST_F(WideTable, ConditionsOnTheLastColumnsFilterAsSqliteDoes) {
    const struct {
        const char* condition;
        const char* rows;
    } cases[] = {
        {"c127 > 400", "3\n4\n5\n6"},
        {"c128 <= 228", "1"},
        {"c249 = 449", "2"},
        {"c250 Like 'a*'", "1\n5"},
        {"c250 Like '*an*'", "2"},
        {"c251 > 4", "1\n3\n6"},
        {"c252 Between 1 And 2", "1\n6"},
        {"c253 <= 0.5", "1\n2\n4\n5"},
        {"c254 Like '*z'", "1\n2\n5\n6"},
        {"c254 Like 'x*' And c251 >= 2", "1\n5"},
        {"c250 Like 'a*' Or c253 > 100", "1\n3\n5"},
        {"c127 > 400 And c254 Like '*z'", "5\n6"},
        {"c0 > 1 And c127 < 500 And c200 >= 300 And c251 < 10 And c252 > 0 And c253 < 1 And c254 Like '*'", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        const QString condition = QString::fromUtf8(c.condition);
        const QString select = QStringLiteral("SELECT c0 FROM 広い WHERE ");
        EXPECT_EQ(run(database(), select + condition).toStdString(), c.rows);
        // Inside IIf SQLite sees no condition it could hand to the table.
        EXPECT_EQ(run(database(), select + QStringLiteral("IIf(%1, True, False)").arg(condition)).toStdString(), c.rows);
    }
}

// A plain select list is read straight from the table: every column, the last ones too.
TEST_F(WideTable, APlainSelectListReadsTheLastColumns) {
    EXPECT_EQ(run(database(), QStringLiteral("SELECT c254, c253, c252, c251, c250, c128, c127, c0 FROM 広い")).toStdString(),
              "xyz|0.5|1.5|5|apple|228|227|1\n"
              "abz|0.25|2.25|-1|Banana|328|327|2\n"
              "Null|10000000000|0|7|cherry|428|427|3\n"
              "x|-3|3|Null|Null|528|527|4\n"
              "xz|0|Null|2|avocado|628|627|5\n"
              "Z|Null|1|10|date|728|727|6");
    const QString all = run(database(), QStringLiteral("SELECT * FROM 広い WHERE c0 = 6"));
    EXPECT_EQ(all.count(u'|'), kColumns - 1);
    EXPECT_TRUE(all.endsWith(QStringLiteral("|849|date|10|1|Null|Z"))) << all.toStdString();
}

}  // namespace
}  // namespace tolvik::engine::testing
