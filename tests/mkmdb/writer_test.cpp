#include "mdb_read.h"
#include "mkmdb.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

namespace mkmdb {
namespace {

using test::ReadValue;

class WriterTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(WriterTest, SimpleTableReadsBackThroughLibmdb)
{
    Database db;
    auto& t = db.addTable("受注", {{"番号", dbLong}, {"名前", dbText, 50}});
    t.addRow({1, "山田"});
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
    const std::vector<std::vector<ReadValue>> expected{{"1", "山田"}, {"2", std::nullopt}};
    EXPECT_EQ(read->rows, expected);
}

}  // namespace
}  // namespace mkmdb
