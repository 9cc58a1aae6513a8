// The run buttons over a real database: the progress window, its cancel, the preview, the
// messages of the run and opening the file afterwards.

#include "modal_driver.h"
#include "mkmdb.h"
#include "support/qt_printers.h"
#include "support/same_file_paths.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_launcher.h"
#include "support/scripted_prompter.h"
#include "ui/export_runner.h"
#include "ui/worker_thread.h"

#include "common/codepage.h"
#include "mdb/database.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace tolvik;
using exporting::ExportResult;
using ui::StatusWindow;

// Decodes the file as code page 932; a file that cannot be opened reads as empty, so lineCount()
// of a missing file is 0.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return CodePage::cp932().decode(file.readAll());
}

// Counts "\r\n" endings: with every line ended, a header and 1000 rows give 1001.
qsizetype lineCount(const QString& path) { return readText(path).count(QStringLiteral("\r\n")); }

// Records each refused set-up message in `shown` instead of showing it, so a test can compare the
// list.
class StatusLine final : public exporting::CheckFailureDisplay {
public:
    void show(const query::CheckFailure& failure) override { shown.append(failure.message); }
    QStringList shown;
};

// Ignores every request, so a run changes nothing outside the test.
class NoScreenSaver final : public exporting::ScreenSaver {
public:
    void setActive(bool) override {}
};

// 商品 with 1000 rows: a number and a name, every 400th name holding a double quote.
class RunButtons : public testing::Test {
protected:
    void SetUp() override {
        mkmdb::Database fixture;
        // Rows are generated with i from 0 to 999: コード is i + 1, and the name is 5"x when i % 400
        // == 399, that is for codes 400 and 800 only; any other row is 品 followed by its code.
        auto& goods = fixture.addTable("商品", {{"コード", mkmdb::dbLong}, {"名前", mkmdb::dbText, 30}});
        goods.generateRows(1000, [](uint64_t i, mkmdb::Row& row) {
            row = {static_cast<int64_t>(i + 1), i % 400 == 399 ? std::string("5\"x") : "品" + std::to_string(i + 1)};
        });
        const QString path = dir.filePath(QStringLiteral("商品.mdb"));
        ASSERT_TRUE(fixture.write(path.toStdString()).ok());
        // The written file is opened again through the program's own reader, and the run works on
        // that connection held in state.Database.
        auto database = mdb::Database::open(path);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        state.Database = *database;

        setup.tableName = QStringLiteral("商品");
        setup.outputs = {{QStringLiteral("コード"), mdb::dbLong}, {QStringLiteral("名前"), mdb::dbText}};
        setup.writeHeader = true;
        setup.sorts[0] = {true, QStringLiteral("コード"), query::SortOrder::Ascending};
    }

    // Cancels as the progress window's button does, on the writing thread the moment `lines`
    // lines are written, so that the file's length is known.
    void cancelAfter(qint64 lines) {
        // Each call adds another connection; a second call with the same count only sets CancelReq
        // again.
        StatusWindow& status = runner.statusWindow();
        QObject::connect(
            &status, &StatusWindow::countChanged, &status,
            [this, lines](qint64 count) {
                // Qt::DirectConnection runs this on the thread that emits countChanged, so
                // CancelReq is 1 before another row is written and the file keeps exactly `lines`
                // data lines.
                if (count == lines) state.CancelReq = 1;
            },
            Qt::DirectConnection);
    }

    // Declared first so that the directory exists before `csv` and `context` take paths from it;
    // members are built in declaration order.
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("商品.csv"));
    app::AppState state;
    query::QuerySetup setup;
    test::ScriptedPrompter prompter;
    test::ScriptedFileDialogs fileDialogs;
    test::ScriptedLauncher launcher;
    FixedClock clock{QDate(2024, 3, 5)};
    NoScreenSaver screenSaver;
    StatusLine statusLine;
    ui::WindowContext context{state, prompter, fileDialogs, dir.path()};
    // The runner holds the context, and through it state, prompter, file dialogs and dir.path(),
    // so those members must be declared before it, as they are.
    ui::ExportRunner runner{context, {launcher, clock, screenSaver, statusLine}, nullptr};
};

TEST_F(RunButtons, CancelAfterAHundredLinesKeepsThemAndOpensNothing) {
    // A single No is scripted for any question the run asks.
    prompter.answers = {PromptAnswer::No};
    cancelAfter(100);
    // Cancelled: the header and the first 100 lines stay in the file, nothing is launched, the
    // window is hidden and its labels keep the count and the total.
    EXPECT_EQ(runner.createAndOpen(setup, csv), ExportResult::Cancelled);
    EXPECT_EQ(lineCount(csv), 101) << "the header and 100 data lines";
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_FALSE(runner.statusWindow().isVisible());
    EXPECT_EQ(runner.statusWindow().findChild<QLabel*>(QStringLiteral("lblCount"))->text(), QStringLiteral("100"));
    EXPECT_EQ(runner.statusWindow().findChild<QLabel*>(QStringLiteral("lblTotal"))->text(), QStringLiteral("1000"));

    bool converted = false;
    // The convert run is cancelled the same way, and its callback must not be called.
    cancelAfter(100);
    EXPECT_EQ(runner.createAndConvert(setup, csv, [&] { converted = true; }), ExportResult::Cancelled);
    EXPECT_FALSE(converted);
}

TEST_F(RunButtons, CancelWhileTheStatementIsReadTouchesNoFileAndOpensNothing) {
    {
        // A file already at the output path; a cancel before writing must leave it exactly as it
        // is.
        QFile old(csv);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    StatusWindow& status = runner.statusWindow();
    QString totalWhileReading = QStringLiteral("not shown");
    // On readingShown the total label is read, and it is still empty because no rows have been
    // counted, then "キャンセル" is clicked.
    QObject::connect(&status, &StatusWindow::readingShown, &status, [&] {
        totalWhileReading = status.findChild<QLabel*>(QStringLiteral("lblTotal"))->text();
        status.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    EXPECT_EQ(runner.createAndOpen(setup, csv), ExportResult::Cancelled);
    EXPECT_EQ(totalWhileReading, QString()) << "the total is not known yet";
    EXPECT_EQ(readText(csv), QStringLiteral("old\r\n"));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_FALSE(status.isVisible());
}

// Work that lasts until it is cancelled: meanwhile the window's thread repaints and takes the
// click on "キャンセル", while a click on any other window is held back.
TEST(WorkerThread, TheWindowsLiveWhileTheWorkRunsAndItsCancelReachesTheWork) {
    // Records whether it was painted, which shows that the event loop still runs while the work
    // does.
    class PaintedButton final : public QPushButton {
    public:
        using QPushButton::QPushButton;
        bool painted = false;

    protected:
        void paintEvent(QPaintEvent* event) override {
            painted = true;
            QPushButton::paintEvent(event);
        }
    };
    app::AppState state;
    StatusWindow status(state);
    ui::WorkerThread worker(status);
    PaintedButton elsewhere(QStringLiteral("別の窓"));
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    bool elsewhereClicked = false;
    QObject::connect(&elsewhere, &QPushButton::clicked, [&] { elsewhereClicked = true; });
    // Shows the window in its reading state before the work starts.
    status.openForReading();

    bool paintedWhileReading = false;
    // Both timers are parented to `status`: at 20 ms the flag is cleared and a repaint is asked
    // for, at 200 ms the flag is read and both buttons are clicked.
    QTimer::singleShot(20, &status, [&] {
        elsewhere.painted = false;
        elsewhere.update();
    });
    QTimer::singleShot(200, &status, [&] {
        paintedWhileReading = elsewhere.painted;
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        QTest::mouseClick(status.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    std::thread::id readOn;
    bool cancelSeen = false;
    // The work polls CancelReq every millisecond for up to 10 s and records its thread; run()
    // returns only when the work has ended, since the expectations below read what it set.
    worker.run([&] {
        readOn = std::this_thread::get_id();
        QElapsedTimer waiting;
        waiting.start();
        while (state.CancelReq != 1 && !waiting.hasExpired(10000))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancelSeen = state.CancelReq == 1;
    });
    status.close();

    EXPECT_TRUE(cancelSeen);
    // A different thread id shows that the work did not run on the test's thread.
    EXPECT_NE(readOn, std::this_thread::get_id());
    EXPECT_TRUE(paintedWhileReading);
    EXPECT_FALSE(elsewhereClicked);
    // After run() the held-back click is no longer blocked and reaches the button.
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    EXPECT_TRUE(elsewhereClicked) << "input goes everywhere again after the work";
}

// A window closed while the work runs stays open until the work has ended, and the work is
// asked to stop; the caller then closes it.
TEST(WorkerThread, ClosingAWindowMeanwhileCancelsTheWorkAndIsPutOff) {
    app::AppState state;
    StatusWindow status(state);
    // Given &state.CancelReq, a window closed during the work sets it to 1; no cancel is clicked
    // here, and the loop below has no time limit, so it ends only through that close.
    ui::WorkerThread worker(status, &state.CancelReq);
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTimer::singleShot(20, &other, [&] { other.close(); });
    bool openWhenCancelled = false;
    worker.run([&] {
        while (state.CancelReq != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        openWhenCancelled = true;
    });
    EXPECT_TRUE(openWhenCancelled);
    // The close asked for at 20 ms was put off, so the window is still open.
    EXPECT_TRUE(other.isVisible());
    // closePutOff() reports that a close is waiting, and closeWindowsPutOff() carries it out.
    ASSERT_TRUE(worker.closePutOff());
    worker.closeWindowsPutOff();
    EXPECT_FALSE(other.isVisible());
}

// The run holds its database: the connection letting go of it while rows are written (on the
// window's thread, the writing waiting for it) leaves the run whole.
TEST_F(RunButtons, ARunOutlivesTheDatabaseLetGoWhileItWrites) {
    StatusWindow& status = runner.statusWindow();
    QObject::connect(
        &status, &StatusWindow::countChanged, &status,
        [this, &status](qint64 count) {
            // At the first counted row the writing thread waits, through
            // Qt::BlockingQueuedConnection, until the window's thread has reset state.Database;
            // the run still writes all 1000 rows.
            if (count == 1)
                QMetaObject::invokeMethod(&status, [this] { state.Database.reset(); }, Qt::BlockingQueuedConnection);
        },
        Qt::DirectConnection);
    prompter.answers = {PromptAnswer::No};
    EXPECT_EQ(runner.createCsv(setup, csv), ExportResult::Written);
    EXPECT_EQ(lineCount(csv), 1001);
}

TEST_F(RunButtons, AFinishedRunOpensTheFileWithTheCommandOrTheDefaultApplicationElseAnEditor) {
    struct Case {
        QString command;
        bool startSucceeds;
        bool defaultSucceeds;
        bool editorSucceeds;
        QStringList calls;
    };
    // Empty command: the default application; a command: started with the file, and if that fails
    // the editor; a failing default application: the editor. The last case has the editor fail as
    // well, making the same calls.
    const QList<Case> cases{
        {QString(), true, true, true, {QStringLiteral("default: ") + csv}},
        {QStringLiteral("office --calc"), true, true, true, {QStringLiteral("start: office --calc|") + csv}},
        {QStringLiteral("office"), false, true, true, {QStringLiteral("start: office ") + csv, QStringLiteral("editor: ") + csv}},
        {QString(), true, false, true, {QStringLiteral("default: ") + csv, QStringLiteral("editor: ") + csv}},
        {QString(), true, false, false, {QStringLiteral("default: ") + csv, QStringLiteral("editor: ") + csv}},
    };
    for (const Case& c : cases) {
        launcher.calls.clear();
        prompter.shown.clear();
        launcher.startSucceeds = c.startSucceeds;
        launcher.defaultApplicationSucceeds = c.defaultSucceeds;
        launcher.textEditorSucceeds = c.editorSucceeds;
        state.ExcelCommand = c.command;
        // A single Yes is scripted for the run's question.
        prompter.answers = {PromptAnswer::Yes};
        EXPECT_EQ(runner.createAndOpen(setup, csv), ExportResult::Written);
        EXPECT_EQ(launcher.calls, c.calls) << c.command.toStdString();
        // Nothing could show the file: the user is told instead of left waiting.
        const bool told = !prompter.shown.isEmpty() &&
                          prompter.shown.back().text.startsWith(QStringLiteral("ＣＳＶファイルを開けるプログラムが見つかりません。"));
        EXPECT_EQ(told, !c.editorSucceeds) << c.command.toStdString();
    }
    EXPECT_EQ(lineCount(csv), 1001);
}

TEST_F(RunButtons, TheDoubleQuoteQuestionIsAskedOnceAndItsAnswerHolds) {
    struct Case {
        PromptAnswer answer;
        QString line400;
    };
    // Yes puts an apostrophe in place of the double quote in the quoted field; No keeps the double
    // quote unchanged inside the quotes.
    for (const Case& c : {Case{PromptAnswer::Yes, QStringLiteral("400,\"5'x\"")},
                          Case{PromptAnswer::No, QStringLiteral("400,\"5\"x\"")}}) {
        prompter.shown.clear();
        prompter.answers = {c.answer};
        EXPECT_EQ(runner.createCsv(setup, csv), ExportResult::Written);
        // Two rows hold a double quote, but the question is shown once, with the first such value
        // after the text, and its answer holds for row 800 too.
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("データ中に[\"]が含まれています。\n［’］に置き換えますか？\n5\"x"));
        EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::YesNo);
        const QStringList lines = readText(csv).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines[400], c.line400);
        EXPECT_EQ(lines[800], QString(c.line400).replace(QStringLiteral("400"), QStringLiteral("800")));
    }
}

TEST_F(RunButtons, TheRunsMessagesAreBoxesWithTheApplicationTitle) {
    struct Case {
        QString table;
        QString key;
        QString csvPath;
        QString message;
    };
    // Key 0 matches no row, since codes start at 1; a folder "ない" that does not exist cannot take
    // the file; the table 売上 is not in the fixture. An empty expected message lets startsWith
    // accept any text, so for that case only the box count and title are checked.
    const QList<Case> cases{
        {QStringLiteral("商品"), QStringLiteral("0"), csv, QStringLiteral("該当データが１件も存在しません")},
        {QStringLiteral("商品"), QStringLiteral("1"), dir.filePath(QStringLiteral("ない/商品.csv")),
         QStringLiteral("出力（ＣＳＶ）ファイルが開けませんでした")},
        {QStringLiteral("売上"), QStringLiteral("1"), csv, QString()},  // the engine's own message
    };
    for (const Case& c : cases) {
        prompter.shown.clear();
        setup.tableName = c.table;
        // A single condition on コード, with its key taken from the case.
        setup.conditions[0].set = true;
        setup.conditions[0].field = QStringLiteral("コード");
        setup.conditions[0].fieldType = mdb::dbLong;
        setup.conditions[0].key1 = c.key;
        EXPECT_EQ(runner.createAndOpen(setup, c.csvPath), ExportResult::NotWritten);
        ASSERT_EQ(prompter.shown.size(), 1) << c.table.toStdString();
        EXPECT_TRUE(prompter.shown[0].text.startsWith(c.message)) << prompter.shown[0].text.toStdString();
        EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Tolvik for ACCESS"));
        EXPECT_FALSE(runner.statusWindow().isVisible());
    }
    EXPECT_TRUE(launcher.calls.isEmpty());
    // None of the three runs has created the output file.
    EXPECT_FALSE(QFile::exists(csv));
}

// A CSV name that is the open database or the settings file, however it names it, is refused
// with a message saying which, and neither file changes.
TEST_F(RunButtons, ACsvNameThatIsAnInputIsRefused) {
    // A settings file with known content, to check after each refused run that it is unchanged.
    state.SettingsFile = dir.filePath(QStringLiteral("tolvik.ini"));
    QFile ini(state.SettingsFile);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[x]\r\n");
    ini.close();
    std::vector<std::pair<test::NamedPath, QString>> cases;
    // Every name that pathsToSameFile() gives for the database file has to be refused with a
    // message naming the database.
    for (const test::NamedPath& path : test::pathsToSameFile(state.Database->path(), dir.path()))
        cases.push_back({path, QStringLiteral("データベース")});
    cases.push_back({{"the settings file", state.SettingsFile}, QStringLiteral("設定ファイル")});
    // A snapshot of the database's content, read the same way after each attempt to show it is
    // unchanged.
    const QByteArray database = readText(state.Database->path()).toUtf8();
    for (const auto& [output, saying] : cases) {
        SCOPED_TRACE(output.what);
        prompter.shown.clear();
        EXPECT_EQ(runner.createCsv(setup, output.path), ExportResult::NotWritten);
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_TRUE(prompter.shown[0].text.contains(saying)) << prompter.shown[0].text.toStdString();
        EXPECT_EQ(readText(state.Database->path()).toUtf8(), database);
        EXPECT_EQ(readText(state.SettingsFile), QStringLiteral("[x]\r\n"));
    }
}

TEST_F(RunButtons, ARefusedSetUpGoesToTheStatusLine) {
    // With no output column the set-up is refused before any run: its message goes to the status
    // line and no box is shown.
    setup.outputs.clear();
    EXPECT_EQ(runner.createCsv(setup, csv), ExportResult::NotWritten);
    EXPECT_EQ(statusLine.shown, QStringList({QStringLiteral("選択項目は最低１項目選んでください")}));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

// The preview's three buttons: what reaches the clipboard and whether the file is written.
TEST_F(RunButtons, ThePreviewCopiesGoesOnOrCancelsLeavingTheFileAlone) {
    struct Case {
        QString button;
        QString clipboard;
        ExportResult result;
    };
    // The statement as lblSql is expected to show it, and as cmdOk copies it.
    const QString sql = QStringLiteral("SELECT コード,名前  FROM 商品 ORDER BY コード ASC");
    // cmdCancel: no file is written and the clipboard is unchanged; cmdCan: the file is written
    // and the clipboard is unchanged; cmdOk: the statement is copied and the file is written.
    const QList<Case> cases{
        {QStringLiteral("cmdCancel"), QStringLiteral("earlier"), ExportResult::NotWritten},
        {QStringLiteral("cmdCan"), QStringLiteral("earlier"), ExportResult::Written},
        {QStringLiteral("cmdOk"), sql, ExportResult::Written},
    };
    setup.showSql = true;
    for (const Case& c : cases) {
        {
            // Rewritten for each case, so a run that does not write can be told apart by this
            // content.
            QFile existing(csv);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("existing\r\n");
        }
        // Reset for each case, so an unchanged clipboard reads "earlier".
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        QString shown;
        // The watcher reads the statement shown and presses this case's button while the preview's
        // loop runs.
        test::onNextModal([&](QWidget* modal) {
            shown = modal->findChild<QPlainTextEdit*>(QStringLiteral("lblSql"))->toPlainText();
            modal->findChild<QPushButton*>(c.button)->click();
        });
        prompter.answers = {PromptAnswer::No};
        EXPECT_EQ(runner.createCsv(setup, csv), c.result) << c.button.toStdString();
        EXPECT_EQ(shown, sql);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
        if (c.result == ExportResult::NotWritten)
            EXPECT_EQ(readText(csv), QStringLiteral("existing\r\n"));
        else
            EXPECT_EQ(lineCount(csv), 1001);
    }
}

}  // namespace
