/*
 * Tests how app::MDB_Open, MDB_Close, MDB_Commit and MDB_Rollback change an AppState and the
 * workspace it holds, using two small databases that mkmdb writes into a temporary folder.
 * Workspaces come from a WorkspaceSource built by the fixture, which counts how often it is asked.
 * That count lets tests check that a second open reuses the held workspace and that only a close
 * makes the next open take a new one. Workspaces record their Begin, Commit, Rollback and Close
 * events, and tests compare these with expected sequences. Errors are checked as the returned
 * number and, where a prompter is passed, as the one box it shows.
 */
#include "app/connection.h"
#include "common/error_catalog.h"
#include "support/scripted_prompter.h"

#include "mkmdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::mdb;
using Event = app::Workspace::Event;

namespace {

// Overrides only commitTrans, so every commit fails with number 3000 and a fixed message while the
// rest of the workspace behaves as usual.
class FailingCommitWorkspace : public app::Workspace {
public:
    Result<void> commitTrans() override { return Error{3000, QStringLiteral("予約されたエラーです。")}; }
};

class ConnectionTest : public ::testing::Test {
protected:
    // Writes two databases, each with table T holding one Long row, so that opening either
    // succeeds; an ASSERT failing inside SetUp stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        first = dir.filePath(QStringLiteral("first.mdb"));
        second = dir.filePath(QStringLiteral("second.mdb"));
        for (const QString& path : {first, second}) {
            mkmdb::Database db;
            db.addTable("T", {{"n", mkmdb::dbLong}}).addRow({1});
            ASSERT_TRUE(db.write(path.toStdString()).ok());
        }
    }

    // Hands out the given workspaces in turn and remembers how often it was asked.
    app::WorkspaceSource source(std::vector<std::shared_ptr<app::Workspace>> workspaces) {
        // The lambda copies the vector and captures this; taken++ runs before at(), so a test that
        // takes more workspaces than it supplied still counts the call and then throws
        // std::out_of_range rather than getting a null.
        return [this, workspaces]() -> Result<std::shared_ptr<app::Workspace>> {
            return workspaces.at(static_cast<size_t>(taken++));
        };
    }

    QTemporaryDir dir;
    QString first, second;
    app::AppState state;
    test::ScriptedPrompter prompter;
    // How many times the source was asked; tests compare it with the number of workspaces an open
    // should have taken.
    int taken = 0;
};

// The second open replaces the database but reuses the held workspace, so the source is asked once
// and only one Begin is recorded.
TEST_F(ConnectionTest, TwoOpensInARowBeginOneTransaction) {
    auto workspace = std::make_shared<app::Workspace>();
    const auto take = source({workspace});
    state.DbName = first;
    ASSERT_EQ(app::MDB_Open(state, nullptr, take), 0);
    const auto firstDatabase = state.Database;
    state.DbName = second;
    ASSERT_EQ(app::MDB_Open(state, nullptr, take), 0);

    EXPECT_EQ(taken, 1);
    EXPECT_EQ(state.Connected, 1);
    EXPECT_EQ(state.Workspace, workspace);
    EXPECT_NE(state.Database, firstDatabase);
    EXPECT_EQ(state.Database->path(), second);
    EXPECT_EQ(workspace->events(), std::vector<Event>({Event::Begin}));
}

// Called without a source, so MDB_Open's default is used; the failed open must leave Connected and
// the earlier Database pointer as they were, and name the file in its message.
TEST_F(ConnectionTest, AFailingOpenKeepsThePreviousDatabaseAndStaysConnected) {
    state.DbName = first;
    ASSERT_EQ(app::MDB_Open(state), 0);
    const auto opened = state.Database;

    state.DbName = dir.filePath(QStringLiteral("missing.mdb"));
    Error failure;
    EXPECT_EQ(app::MDB_Open(state, &failure), kFileNotFound);
    EXPECT_EQ(failure.number, kFileNotFound);
    EXPECT_TRUE(failure.message.contains(QStringLiteral("missing.mdb")));
    EXPECT_EQ(state.Connected, 1);
    EXPECT_EQ(state.Database, opened);
}

// dir.path() is a folder rather than a file, so the open fails with kInvalidPath only after the
// workspace has been taken and its transaction begun.
TEST_F(ConnectionTest, AFailingFirstOpenStillBeginsTheTransaction) {
    auto workspace = std::make_shared<app::Workspace>();
    state.DbName = dir.path();
    EXPECT_EQ(app::MDB_Open(state, nullptr, source({workspace})), kInvalidPath);
    EXPECT_EQ(state.Connected, 1);
    EXPECT_EQ(state.Database, nullptr);
    EXPECT_TRUE(workspace->inTransaction());
}

TEST_F(ConnectionTest, CloseCommitsAndAnOpenAfterItTakesANewWorkspace) {
    auto before = std::make_shared<app::Workspace>();
    auto after = std::make_shared<app::Workspace>();
    const auto take = source({before, after});
    state.DbName = first;
    ASSERT_EQ(app::MDB_Open(state, nullptr, take), 0);
    app::MDB_Close(state, prompter);

    EXPECT_EQ(state.Connected, 0);
    EXPECT_EQ(state.Database, nullptr);
    EXPECT_EQ(state.Workspace, nullptr);
    EXPECT_TRUE(prompter.shown.isEmpty());
    // The commit begins a new transaction at once; closing the workspace ends it uncommitted.
    EXPECT_EQ(before->events(), std::vector<Event>({Event::Begin, Event::Commit, Event::Begin, Event::Close}));

    // The close reset Workspace to null, so this open asks the source again and gets the second
    // workspace.
    ASSERT_EQ(app::MDB_Open(state, nullptr, take), 0);
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(state.Workspace, after);
    EXPECT_EQ(after->events(), std::vector<Event>({Event::Begin}));
}

// The failed commit is shown as one Ok box with the exclamation icon and the workspace's own
// message, yet Connected, Database and Workspace still end cleared and Close is the last event.
TEST_F(ConnectionTest, AFailingCommitDuringCloseIsShownOnceAndEverythingIsClosed) {
    auto workspace = std::make_shared<FailingCommitWorkspace>();
    state.DbName = first;
    ASSERT_EQ(app::MDB_Open(state, nullptr, source({workspace})), 0);
    app::MDB_Close(state, prompter);

    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("予約されたエラーです。"));
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(prompter.shown[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(state.Connected, 0);
    EXPECT_EQ(state.Database, nullptr);
    EXPECT_EQ(state.Workspace, nullptr);
    EXPECT_EQ(workspace->events().back(), Event::Close);
}

TEST_F(ConnectionTest, RollbackEndsTheTransactionAndBeginsAnother) {
    auto workspace = std::make_shared<app::Workspace>();
    state.DbName = first;
    ASSERT_EQ(app::MDB_Open(state, nullptr, source({workspace})), 0);
    EXPECT_EQ(app::MDB_Rollback(state, prompter), 0);
    EXPECT_EQ(workspace->events(), std::vector<Event>({Event::Begin, Event::Rollback, Event::Begin}));
}

TEST_F(ConnectionTest, CommitWithoutAWorkspaceIsShownAndFails) {
    // With nothing opened, state.Workspace is null, so MDB_Commit answers -1 and reports through
    // the prompter.
    EXPECT_EQ(app::MDB_Commit(state, prompter), -1);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("エラー"));
}

// Connected is set before the workspace is taken, so a failing source leaves it at 1 while
// Database stays null, and the source's number is returned as it is.
TEST_F(ConnectionTest, AWorkspaceThatCannotBeTakenLeavesConnectedSet) {
    state.DbName = first;
    const app::WorkspaceSource failing = []() -> Result<std::shared_ptr<app::Workspace>> {
        return Error{3045, QStringLiteral("ワークスペースを使用できません。")};
    };
    EXPECT_EQ(app::MDB_Open(state, nullptr, failing), 3045);
    EXPECT_EQ(state.Connected, 1);
    EXPECT_EQ(state.Database, nullptr);
}

// 70000 does not fit in 16 bits, so the return value is -1, while the Error passed in still
// carries the full number.
TEST_F(ConnectionTest, AnErrorNumberBeyondSixteenBitsAnswersMinusOne) {
    state.DbName = first;
    const app::WorkspaceSource failing = []() -> Result<std::shared_ptr<app::Workspace>> {
        return Error{70000, QStringLiteral("x")};
    };
    Error failure;
    EXPECT_EQ(app::MDB_Open(state, &failure, failing), -1);
    EXPECT_EQ(failure.number, 70000);
}

}  // namespace
