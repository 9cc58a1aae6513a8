// Multi-valued and attachment columns read as the text of their values; the version history
// and the engine's flat tables stay hidden, as Access keeps them.
#include "mdb/database.h"
#include "mdb/table_reader.h"
#include "support/cli_process.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::mdb;
using tolvik::test::CliRun;
using tolvik::test::runCli;

namespace {

// Files under the shared test data's real-world folder.
QString realFile(const char* name) { return QStringLiteral(TOLVIK_TESTDATA_DIR "/real-world/") + QLatin1String(name); }

std::shared_ptr<Database> openReal(const char* name) {
    const auto database = Database::open(realFile(name));
    EXPECT_TRUE(database.ok()) << database.error().message.toStdString();
    // A failed open is recorded and gives a null pointer, which callers check with ASSERT_TRUE.
    return database ? *database : nullptr;
}

// The text of the named columns, row by row.
QList<QStringList> columnTexts(const Database& database, const QString& table, const QStringList& columns) {
    QList<QStringList> rows;
    auto reader = database.openTable(table);
    EXPECT_TRUE(reader.ok()) << reader.error().message.toStdString();
    if (!reader) return rows;
    // Reading ends at the last row or at the first error, which is recorded while the rows read so
    // far are returned.
    for (;;) {
        auto more = (*reader)->next();
        EXPECT_TRUE(more.ok()) << more.error().message.toStdString();
        if (!more || !*more) return rows;
        QStringList row;
        for (const QString& column : columns) {
            int at = 0;
            while (at < (*reader)->columnCount() && (*reader)->fields()[at].name != column) ++at;
            const Value& value = (*reader)->value(at);
            // Null is shown as "<null>" so it differs from empty text; every other value is taken
            // as text, and std::get throws for any other type.
            row << (isNull(value) ? QStringLiteral("<null>") : std::get<QString>(value));
        }
        rows << row;
    }
}

class ComplexColumns : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(realFile("complexDataTestV2010.accdb")))
            GTEST_SKIP() << "shared test data not present: " << realFile("").toStdString();
    }
};

TEST_F(ComplexColumns, ReadAsTheirValuesJoinedInStoredOrder) {
    const auto database = openReal("complexDataTestV2010.accdb");
    ASSERT_TRUE(database);
    const QStringList columns{"id", "append-memo-data", "multi-value-data", "attach-data"};
    // Values are joined with ", " in stored order, an empty collection reads as empty text rather
    // than Null, and append-memo-data gives one text per row, not its history.
    const QList<QStringList> expected{
        {"row1", "<null>", "", ""},
        {"row2", "row2-memo", "value1, value4", "test_data.txt, test_data2.txt"},
        {"row3", "row3-memo-again", "value1, value2, value3, value4", ""},
        {"row4", "row4-memo", "", "test_data2.txt"},
    };
    EXPECT_EQ(columnTexts(*database, QStringLiteral("Table1"), columns), expected);

    const auto attachments = openReal("attachments_V2016.accdb");
    ASSERT_TRUE(attachments);
    const QList<QStringList> files{{"0 Attachments", ""},
                                   {"1 Attachment", "attachment1.txt"},
                                   {"3 Attachments", "attachment1.txt, attachment2.txt, attachment3.txt"}};
    EXPECT_EQ(columnTexts(*attachments, QStringLiteral("Table1"), {"Comment", "Attachments"}), files);
}

TEST_F(ComplexColumns, AreTextFieldsAndTheVersionHistoryIsHidden) {
    const auto database = openReal("complexDataTestV2010.accdb");
    ASSERT_TRUE(database);
    const auto fields = database->fields(QStringLiteral("Table1"));
    ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
    QStringList names;
    for (const FieldDef& field : *fields) names << field.name;
    // Only the five user columns appear; nothing of the engine's flat tables or of the version
    // history.
    EXPECT_EQ(names, QStringList({"id", "memo-data", "append-memo-data", "multi-value-data", "attach-data"}));
    EXPECT_EQ((*fields)[3].type, dbMemo);
    EXPECT_EQ((*fields)[4].type, dbMemo);

    // Like matches the joined text, so '*value4' keeps row2 ("value1, value4") and row3 ("value1,
    // value2, value3, value4"), which both end in value4.
    const CliRun all = runCli({QStringLiteral("sql"), realFile("complexDataTestV2010.accdb"),
                               QStringLiteral("SELECT * FROM Table1 WHERE [multi-value-data] Like '*value4'")});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QStringList lines = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header line and the two matching rows.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("id,memo-data,append-memo-data,multi-value-data,attach-data"));
    // Text values are written quoted.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"row2\""))) << lines[1].toStdString();
}

TEST_F(ComplexColumns, TheEnginesOwnTablesAreSystemTablesByTheirFlags) {
    for (const char* file : {"complexDataTestV2010.accdb", "attachments_V2016.accdb"}) {
        SCOPED_TRACE(file);
        const auto database = openReal(file);
        ASSERT_TRUE(database);
        QStringList users;
        // A table counts as a user's only when isSystemTable says no; both files must then leave
        // Table1 alone.
        for (qsizetype i = 0; i < database->tableNames().size(); ++i)
            if (!database->isSystemTable(i)) users << database->tableNames()[i];
        EXPECT_EQ(users, QStringList{"Table1"});
    }
}

}  // namespace
