/*
 * Tests app::connectChosenDatabase, which checks the database and CSV names typed by the user,
 * opens the database into an AppState and returns a DatabaseChoice holding the result, a status
 * line, the box to focus and any failure box text. SetUp writes four files: one with a user table,
 * one written with nothing added, one holding only a stored query, and a plain text file named
 * .mdb. Failures are compared with the error MDB_Open gives for the same file in a fresh AppState,
 * so the expected numbers and messages come from the engine rather than from the test.
 */
#include "app/database_choice.h"

#include "app/connection.h"
#include "support/qt_printers.h"
#include "support/scripted_prompter.h"

#include "mkmdb.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

// Databases of each kind the dialog meets, written into a temporary folder.
class DatabaseChoiceTest : public testing::Test {
protected:
    void SetUp() override {
        mkmdb::Database tables;
        tables.addTable("受注", {{"番号", mkmdb::dbLong}}).addRow({1});
        ASSERT_TRUE(tables.write(path("tables.mdb").toStdString()).ok());

        mkmdb::Database systemOnly;
        ASSERT_TRUE(systemOnly.write(path("system.mdb").toStdString()).ok());

        mkmdb::Database queryOnly;
        mkmdb::SelectQuery names;
        names.sources = {{"MSysObjects", ""}};
        names.columns = {{"[Name]", ""}};
        queryOnly.addQuery("一覧", names);
        ASSERT_TRUE(queryOnly.write(path("query.mdb").toStdString()).ok());

        QFile text(path("text.mdb"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // Text repeated 300 times, not a database; opening it is expected to fail with number 3343
        // in the test below.
        text.write(QByteArray("これはデータベースではありません\r\n").repeated(300));
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The CSV name defaults to a non-blank path, so tests about the database alone pass the CSV
    // check.
    app::DatabaseChoice choose(const QString& database, const QString& csv = QStringLiteral("/tmp/out.csv")) {
        return app::connectChosenDatabase(state, database, csv, prompter);
    }

    QTemporaryDir dir;
    app::AppState state;
    test::ScriptedPrompter prompter;
};

TEST_F(DatabaseChoiceTest, BlankNamesAreRefusedWithTheFocusOnTheBoxToFill) {
    // Both names are blank here, and the status and focus name the database box, so the database
    // name is checked first.
    const app::DatabaseChoice noDatabase = choose(QStringLiteral("   "), QString());
    EXPECT_FALSE(noDatabase.connected);
    EXPECT_EQ(noDatabase.status, QStringLiteral("ＭＤＢ名を指定してください"));
    EXPECT_EQ(noDatabase.focus, QStringLiteral("txtDbname"));

    const app::DatabaseChoice noCsv = choose(path("tables.mdb"), QStringLiteral("  "));
    EXPECT_EQ(noCsv.status, QStringLiteral("ＣＳＶファイル名を指定してください"));
    EXPECT_EQ(noCsv.focus, QStringLiteral("txtCsvname"));
    // Neither refusal touches state: DbName stays empty and nothing is connected.
    EXPECT_EQ(state.DbName, QString());
    EXPECT_EQ(state.Connected, 0);
}

TEST_F(DatabaseChoiceTest, ADatabaseWithATableConnectsAndTakesBothNamesAsTyped) {
    // The blanks around the CSV name are kept in state.CsvFile; they only count as empty when the
    // whole name is blank.
    const app::DatabaseChoice choice = choose(path("tables.mdb"), QStringLiteral(" /tmp/受注.csv "));
    EXPECT_TRUE(choice.connected);
    EXPECT_EQ(choice.status, QString());
    EXPECT_EQ(state.DbName, path("tables.mdb"));
    EXPECT_EQ(state.CsvFile, QStringLiteral(" /tmp/受注.csv "));
    EXPECT_EQ(state.Connected, 1);
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(DatabaseChoiceTest, ANameWithSurroundingBlanksIsOpenedWithItsBlanks) {
    // The leading blank is not trimmed before opening, so the path names no file and the
    // connection fails, while DbName still records it with the blank.
    const app::DatabaseChoice choice = choose(QLatin1Char(' ') + path("tables.mdb"));
    EXPECT_FALSE(choice.connected);
    EXPECT_EQ(state.DbName, QLatin1Char(' ') + path("tables.mdb"));
}

TEST_F(DatabaseChoiceTest, OnlySystemTablesAreRefusedAndAStoredQueryIsEnough) {
    // The database with nothing added opens but offers nothing to list, so it is refused with a
    // status line and no failure box.
    const app::DatabaseChoice system = choose(path("system.mdb"));
    EXPECT_FALSE(system.connected);
    EXPECT_EQ(system.status, QStringLiteral("登録されているテーブル・クエリーが存在しません"));
    EXPECT_EQ(system.failureBox, QString());
    EXPECT_EQ(state.Connected, 1);  // the new connection stays

    EXPECT_TRUE(choose(path("query.mdb")).connected);
}

TEST_F(DatabaseChoiceTest, AFileThatDoesNotOpenIsReportedOnTheLineAndInABox) {
    struct Case {
        QString file;
        int number;
    };
    // Each expected number is first confirmed through MDB_Open on a fresh state, so the box text
    // can be compared with the exact engine message.
    const Case cases[] = {{path("text.mdb"), 3343}, {path("missing.mdb"), 3024}};
    for (const Case& c : cases) {
        app::AppState fresh;
        Error expected;
        fresh.DbName = c.file;
        ASSERT_NE(app::MDB_Open(fresh, &expected), 0);
        ASSERT_EQ(expected.number, c.number);

        const app::DatabaseChoice choice = choose(c.file);
        EXPECT_FALSE(choice.connected);
        EXPECT_EQ(choice.status, QStringLiteral("ＤＢ接続に失敗しました"));
        // The box text is the status text, a single carriage return, then the engine message.
        EXPECT_EQ(choice.failureBox, QStringLiteral("ＤＢ接続に失敗しました\r") + expected.message);
        EXPECT_EQ(state.DbName, c.file);
    }
}

TEST_F(DatabaseChoiceTest, APasswordProtectedDatabaseIsRefusedWithTheEnginesMessage) {
    const QString file = QStringLiteral(TOLVIK_TESTDATA_DIR "/passwordV2000.mdb");
    // The file comes from the folder named by TOLVIK_TESTDATA_DIR at build time; without it the
    // test is skipped instead of failing.
    if (!QFile::exists(file)) GTEST_SKIP() << "the shared test databases are not beside the project";
    const app::DatabaseChoice choice = choose(file);
    EXPECT_FALSE(choice.connected);
    EXPECT_TRUE(choice.failureBox.startsWith(QStringLiteral("ＤＢ接続に失敗しました\r")));
    app::AppState fresh;
    fresh.DbName = file;
    Error expected;
    EXPECT_EQ(app::MDB_Open(fresh, &expected), 3031);
    EXPECT_TRUE(choice.failureBox.endsWith(expected.message));
}

// After a good connection, choosing a missing file must close the old one first, so Database ends
// null rather than keeping the earlier pointer.
TEST_F(DatabaseChoiceTest, TheConnectionOpenBeforeIsClosedFirst) {
    ASSERT_TRUE(choose(path("tables.mdb")).connected);
    ASSERT_NE(state.Database, nullptr);
    ASSERT_FALSE(choose(path("missing.mdb")).connected);
    EXPECT_EQ(state.Database, nullptr);
}

}  // namespace
