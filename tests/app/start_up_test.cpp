/*
 * Tests how the program picks its database at start-up and later in the session, offers the sample
 * database, and asks before it exits. Each test passes `app::chooseDatabaseAtStartUp` or
 * `app::chooseDatabaseAgain` a fake selection dialog built by `dialogDoing`, whose scripted
 * actions run one per showing against the fixture's shared `AppState`. A `ScriptedPrompter`
 * records every message shown and hands back queued answers. `SetUp` writes two real one-table
 * databases, `first.mdb` and `second.mdb`, into a temporary folder. No test writes `missing.mdb`,
 * so opening it always fails. Settings are checked as raw bytes read from that same folder.
 */
#include "app/start_up.h"

#include "app/connection.h"
#include "app/settings.h"
#include "support/qt_printers.h"
#include "support/scripted_prompter.h"

#include "mkmdb.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

class StartUpTest : public testing::Test {
protected:
    // Each file gets a table 受注 with one Long field 番号 and one row. `ASSERT_TRUE` stops the test
    // here if mkmdb cannot write either file.
    void SetUp() override {
        for (const char* name : {"first.mdb", "second.mdb"}) {
            mkmdb::Database db;
            db.addTable("受注", {{"番号", mkmdb::dbLong}}).addRow({1});
            ASSERT_TRUE(db.write(path(name).toStdString()).ok());
        }
    }

    // The name is taken as UTF-8, so Japanese file names work as well.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Returns an empty array when the settings file cannot be opened, so "empty" in the tests
    // covers both a missing file and an empty one.
    QByteArray settingsBytes() const {
        QFile file(app::settingsFilePath(dir.path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A selection dialog that, on each showing, runs the next scripted action.
    app::ShowDatabaseSelection dialogDoing(QList<std::function<app::SelectionOutcome(app::AppState&)>> actions) {
        // Mutable because `takeFirst` removes the action from the lambda's own copy of the list.
        // Each test must therefore script at least one action per showing it expects.
        return [this, actions]() mutable {
            // Counts showings so a test can check how often the dialog came back.
            ++shown;
            return actions.takeFirst()(state);
        };
    }

    // Removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
    // The same state is handed to every scripted action and to the function under test, so changes
    // an action makes are seen by the caller.
    app::AppState state;
    test::ScriptedPrompter prompter;
    int shown = 0;
};

// Success means `MDB_Open` returned 0 for the name just put in `DbName`.
bool connectTo(app::AppState& state, const QString& file) {
    state.DbName = file;
    return app::MDB_Open(state) == 0;
}

// What "実行" does: the dialog closes only once connected.
app::SelectionOutcome connected(app::AppState& state, const QString& file) {
    // `EXPECT_TRUE` rather than `ASSERT_TRUE`, because gtest's `ASSERT` macros can only be used in
    // functions that return void.
    EXPECT_TRUE(connectTo(state, file));
    return app::SelectionOutcome::Connected;
}

// The sample is filled in only for empty fields: `DbName` from the install folder and `CsvFile`
// from the home folder. A named `DbName` leaves `CsvFile` empty, and a set `CsvFile` is kept.
TEST_F(StartUpTest, TheSampleDatabaseIsOfferedOnlyWhereTheSettingsNameNone) {
    app::offerSampleDatabase(state, QStringLiteral("/opt/tolvik"), QStringLiteral("/home/user"));
    EXPECT_EQ(state.DbName, QStringLiteral("/opt/tolvik/sample.mdb"));
    EXPECT_EQ(state.CsvFile, QStringLiteral("/home/user/sample.csv"));

    app::AppState named;
    named.DbName = QStringLiteral("/data/販売.mdb");
    app::offerSampleDatabase(named, QStringLiteral("/opt/tolvik"), QStringLiteral("/home/user"));
    EXPECT_EQ(named.DbName, QStringLiteral("/data/販売.mdb"));
    EXPECT_EQ(named.CsvFile, QString());

    app::AppState withCsv;
    withCsv.CsvFile = QStringLiteral("/data/受注.csv");
    app::offerSampleDatabase(withCsv, QStringLiteral("/opt/tolvik"), QStringLiteral("/home/user"));
    EXPECT_EQ(withCsv.CsvFile, QStringLiteral("/data/受注.csv"));
}

// The first showing names `missing.mdb`, so the open fails. That gives one Ok message under the
// application title and a second showing, which connects to `first.mdb` and ends as `Opened` with
// `Connected` at 1.
TEST_F(StartUpTest, AFailedOpenIsShownAndTheDialogComesBackUntilADatabaseOpens) {
    const app::StartUpOutcome started = app::chooseDatabaseAtStartUp(
        state,
        dialogDoing({[&](app::AppState& s) {
                         s.DbName = path("missing.mdb");
                         return app::SelectionOutcome::SetupLoaded;
                     },
                     [&](app::AppState& s) { return connected(s, path("first.mdb")); }}),
        prompter);
    EXPECT_EQ(started, app::StartUpOutcome::Opened);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(prompter.shown[0].title, Prompter::applicationTitle());
    EXPECT_EQ(state.Connected, 1);
}

// A loaded condition file naming an openable database gives `OpenedWithSetup`, with `Database`
// opened on that path.
TEST_F(StartUpTest, ALoadedConditionFileOpensItsDatabaseAndItsSetUpIsLaidOut) {
    const app::StartUpOutcome started = app::chooseDatabaseAtStartUp(state, dialogDoing({[&](app::AppState& s) {
                                                               s.DbName = path("second.mdb");
                                                               return app::SelectionOutcome::SetupLoaded;
                                                           }}),
                                                           prompter);
    EXPECT_EQ(started, app::StartUpOutcome::OpenedWithSetup);
    ASSERT_NE(state.Database, nullptr);
    EXPECT_EQ(state.Database->path(), path("second.mdb"));
}

// `Closed` and an emptied `DbName` both end the program, even though `DbName` named `first.mdb`
// before the first call. Neither path shows a message, opens a database or writes settings.
TEST_F(StartUpTest, TheDialogsCloseButtonOrAnEmptyDatabaseNameEndsTheProgram) {
    state.DbName = path("first.mdb");
    EXPECT_EQ(app::chooseDatabaseAtStartUp(state, dialogDoing({[](app::AppState&) { return app::SelectionOutcome::Closed; }}), prompter),
              app::StartUpOutcome::Ended);
    EXPECT_EQ(app::chooseDatabaseAtStartUp(state, dialogDoing({[](app::AppState& s) {
                                          s.DbName.clear();
                                          return app::SelectionOutcome::SetupLoaded;
                                      }}),
                                      prompter),
              app::StartUpOutcome::Ended);
    EXPECT_EQ(state.Database, nullptr);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_TRUE(settingsBytes().isEmpty());
}

// Closing the dialog drops the name typed in it. `DbName` goes back to the file already open, the
// database stays, and both flags stay false.
TEST_F(StartUpTest, ClosingTheDialogAgainReopensTheDatabaseUsedBeforeAndKeepsTheWindow) {
    ASSERT_TRUE(connectTo(state, path("first.mdb")));
    const app::ChosenAgain again = app::chooseDatabaseAgain(state, dialogDoing({[](app::AppState& s) {
                                                      s.DbName = QStringLiteral("/typed/but/not/opened.mdb");
                                                      return app::SelectionOutcome::Closed;
                                                  }}),
                                                  prompter);
    EXPECT_FALSE(again.refill);
    EXPECT_FALSE(again.applySetup);
    EXPECT_EQ(state.DbName, path("first.mdb"));
    EXPECT_EQ(state.Database->path(), path("first.mdb"));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

// The action closes the database and deletes its file, so reconnecting to `first.mdb` after
// `Closed` must fail. The result is one Ok message, whose text uses `\r` as its line break, and a
// null `Database`.
TEST_F(StartUpTest, AFailedReconnectionIsReportedAndLeavesNoDatabase) {
    ASSERT_TRUE(connectTo(state, path("first.mdb")));
    const app::ChosenAgain again = app::chooseDatabaseAgain(state, dialogDoing({[&](app::AppState& s) {
                                                      app::MDB_Close(s, prompter);
                                                      QFile::remove(path("first.mdb"));
                                                      return app::SelectionOutcome::Closed;
                                                  }}),
                                                  prompter);
    EXPECT_FALSE(again.refill);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("ＤＢの復旧再接続に失敗しました。\r処理を終了します"));
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(state.Database, nullptr);
}

// A connection made inside the dialog asks for a refill but not for the set-up to be applied.
TEST_F(StartUpTest, ConnectingInTheDialogRefillsTheWindow) {
    ASSERT_TRUE(connectTo(state, path("first.mdb")));
    const app::ChosenAgain again =
        app::chooseDatabaseAgain(state, dialogDoing({[&](app::AppState& s) { return connected(s, path("second.mdb")); }}), prompter);
    EXPECT_TRUE(again.refill);
    EXPECT_FALSE(again.applySetup);
    EXPECT_EQ(state.Database->path(), path("second.mdb"));
}

// Loading a condition file sets both flags. When its database cannot be opened, `DbName` and
// `Database` return to `second.mdb`, the flags stay true, and one message is shown.
TEST_F(StartUpTest, ALoadedConditionFileOpensItsOwnDatabaseOrKeepsTheOneBeforeWhenThatFails) {
    ASSERT_TRUE(connectTo(state, path("first.mdb")));
    const auto load = [](const QString& file) {
        return [file](app::AppState& s) {
            s.DbName = file;
            return app::SelectionOutcome::SetupLoaded;
        };
    };
    app::ChosenAgain again = app::chooseDatabaseAgain(state, dialogDoing({load(path("second.mdb"))}), prompter);
    EXPECT_TRUE(again.refill && again.applySetup);
    EXPECT_EQ(state.Database->path(), path("second.mdb"));

    again = app::chooseDatabaseAgain(state, dialogDoing({load(path("missing.mdb"))}), prompter);
    EXPECT_TRUE(again.refill && again.applySetup);
    EXPECT_EQ(state.DbName, path("second.mdb"));
    EXPECT_EQ(state.Database->path(), path("second.mdb"));
    ASSERT_EQ(prompter.shown.size(), 1);
}

// With answers Cancel, No and Yes queued, Cancel returns false and touches nothing. No returns
// true without saving and leaves `SqlDisp` at 0. Yes returns true, sets `SqlDisp` to 1 and
// `HeaderOn` to 0, the `true` and `false` passed in, and saves.
TEST_F(StartUpTest, TheExitQuestionsThreeAnswers) {
    QFile file(app::settingsFilePath(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes are not UTF-8 text. The test checks the file stays byte-for-byte unchanged after
    // Cancel and No, and that the comment line survives the save.
    const QByteArray before = "[\x8a\xc2\x8b\xab\x90\xdd\x92\xe8]\r\n; kept as it is\r\n";
    file.write(before);
    file.close();
    state.DbName = path("first.mdb");

    // Answers are used up in order, one per `confirmExit` call.
    prompter.answers = {PromptAnswer::Cancel, PromptAnswer::No, PromptAnswer::Yes};
    EXPECT_FALSE(app::confirmExit(state, prompter, dir.path(), true, false));
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(app::confirmExit(state, prompter, dir.path(), true, false));
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(state.SqlDisp, 0);

    EXPECT_TRUE(app::confirmExit(state, prompter, dir.path(), true, false));
    EXPECT_EQ(state.SqlDisp, 1);
    EXPECT_EQ(state.HeaderOn, 0);
    app::AppState reread;
    // Reading the file back through `loadSettings` confirms `DbName` and `SqlDisp` were written,
    // not just changed in memory.
    app::loadSettings(reread, dir.path());
    EXPECT_EQ(reread.DbName, path("first.mdb"));
    EXPECT_EQ(reread.SqlDisp, 1);
    EXPECT_TRUE(settingsBytes().contains("; kept as it is"));

    // Only the first prompt's text, buttons and icon are checked. All three calls show the same
    // question.
    ASSERT_EQ(prompter.shown.size(), 3);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("終了時に内容を保存しますか？"));
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompter.shown[0].icon, PromptIcon::None);
}

}  // namespace
