// The program as the desktop starts it: on a file (a double-click, "Open with"), and ended by a
// termination signal at whatever window it shows.

#include "modal_driver.h"
#include "support/quiet_screen_saver.h"
#include "support/scripted_launcher.h"
#include "ui/program.h"
#include "ui/termination_signals.h"
#include "window_fixture.h"

#include "app/settings.h"
#include "common/clock.h"
#include "common/error_catalog.h"
#include "condfile/condition_file.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <optional>

namespace {

using namespace tolvik;

bool anyWindowShows() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) { return window->isVisible(); });
}

// What the selection dialog held when it opened.
struct SelectionSeen {
    QString database;
    QString csv;
    QString status;
};

class ProgramStart : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The settings beside the program remember another database and a CSV file.
        app::AppState settings;
        settings.DbName = rememberedDatabase;
        settings.CsvFile = rememberedCsv;
        ASSERT_TRUE(app::saveSettings(settings, folder.path()).ok());
    }

    // Starts the program on `opened`; a selection dialog that opens is read and left by "閉じる".
    std::optional<SelectionSeen> startOn(const QString& opened, bool& started) {
        std::optional<SelectionSeen> seen;
        test::finishInNextModal([&seen](QWidget* dialog) {
            seen = SelectionSeen{named<QLineEdit>(dialog, QStringLiteral("txtDbname"))->text(),
                                 named<QLineEdit>(dialog, QStringLiteral("txtCsvname"))->text(),
                                 named<QLabel>(dialog, QStringLiteral("lblMsg"))->text()};
            named<QPushButton>(dialog, QStringLiteral("cmdEnd"))->click();
        });
        started = program.start(folder.path(), opened);
        return seen;
    }

    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(bytes);
    }

    QString rememberedDatabase = file("前回.mdb");
    QString rememberedCsv = file("前回.csv");
    test::ScriptedLauncher launcher;
    FixedClock clock{QDate(2024, 4, 15)};
    test::QuietScreenSaver screenSaver;
    ui::Program program{folder.path(), prompter, fileDialogs, {launcher, clock, screenSaver}};
};

// A database, or a file that cannot be used, starts with the selection dialog: the database
// offered, the CSV file as remembered; or the dialog as it would be, saying why.
TEST_F(ProgramStart, AFileThatIsNoSetUpStartsWithTheSelectionDialog) {
    writeFile(file("メモ.accdb"), QByteArray(4096, 'x'));
    writeFile(file("壊れた.tkd"), "これは条件ファイルではない\r\n");
    app::AppState scratch;
    const Result<void> unreadable = condfile::readConditionFile(file("壊れた.tkd"), scratch);
    ASSERT_FALSE(unreadable.ok());
    const struct {
        const char* what;
        QString opened;
        SelectionSeen expected;
    } cases[] = {
        {"a database", database(), {database(), rememberedCsv, {}}},
        {"a missing file", file("無い.mdb"), {rememberedDatabase, rememberedCsv, fileNotFound(file("無い.mdb")).message}},
        {"no Access file", file("メモ.accdb"),
         {rememberedDatabase, rememberedCsv, unrecognisedFormat(file("メモ.accdb")).message}},
        {"a missing condition file", file("無い.tkd"),
         {rememberedDatabase, rememberedCsv, fileNotFound(file("無い.tkd")).message}},
        {"no condition file", file("壊れた.tkd"), {rememberedDatabase, rememberedCsv, unreadable.error().message}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool started = true;
        const std::optional<SelectionSeen> seen = startOn(c.opened, started);
        ASSERT_TRUE(seen.has_value()) << "no selection dialog";
        EXPECT_EQ(seen->database, c.expected.database);
        EXPECT_EQ(seen->csv, c.expected.csv);
        EXPECT_EQ(seen->status, c.expected.status);
        EXPECT_FALSE(started);
    }
}

// A condition file starts as loading it from the selection dialog does: its database opened,
// the main window showing its set-up, no dialog in between.
TEST_F(ProgramStart, AConditionFileStartsWithItsSetUpOnTheMainWindow) {
    app::AppState saved;
    saved.DbName = database();
    saved.CsvFile = file("月次.csv");
    saved.Query.TableName = QStringLiteral("受注");
    saved.Query.Items = {{QStringLiteral("受注ID")}, {QStringLiteral("担当者")}};
    saved.HeaderOn = 1;
    const QString conditions = file("月次.tkd");
    ASSERT_TRUE(condfile::writeConditionFile(conditions, saved).ok());

    bool started = false;
    const std::optional<SelectionSeen> seen = startOn(conditions, started);
    ASSERT_TRUE(started);
    EXPECT_FALSE(seen.has_value()) << "a selection dialog opened";
    EXPECT_EQ(program.state().DbName, database());
    EXPECT_EQ(program.state().CsvFile, file("月次.csv"));
    QWidget* window = &program.mainWindow();
    EXPECT_EQ(named<QComboBox>(window, QStringLiteral("cmbTable"))->currentText(), QStringLiteral("受注"));
    EXPECT_EQ(named<QLineEdit>(window, QStringLiteral("txtName"))->text(), file("月次.csv"));
    EXPECT_EQ(named<QListWidget>(window, QStringLiteral("lstSelected"))->count(), 2);
    EXPECT_TRUE(named<QCheckBox>(window, QStringLiteral("chkHeader"))->isChecked());
    program.mainWindow().close();
}

// One SIGTERM ends the program at a dialog that closes only through its buttons, as the user's
// own close would end it there. In a child process each: the signal is the process's.
class TerminationAtADialog : public ProgramStart {};

TEST_F(TerminationAtADialog, EndsTheProgramAtTheSelectionDialog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ui::TerminationSignals termination;
            test::onNextModal([](QWidget*) { ::raise(SIGTERM); });
            QTimer::singleShot(20000, [] { std::_Exit(3); });
            const bool started = program.start(folder.path());
            std::_Exit(!started && !anyWindowShows() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(TerminationAtADialog, EndsTheProgramAtTheSqlPreviewWithoutWritingTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            app::AppState settings;
            settings.DbName = database();
            settings.CsvFile = file("出力.csv");
            if (!app::saveSettings(settings, folder.path()).ok()) std::_Exit(4);
            const ui::TerminationSignals termination;
            test::clickInNextModal(QStringLiteral("cmdGo"));
            if (!program.start(folder.path())) std::_Exit(5);
            QWidget* window = &program.mainWindow();
            choose(named<QComboBox>(window, QStringLiteral("cmbTable")), 0);
            auto* fields = named<QListWidget>(window, QStringLiteral("lstSel"));
            fields->selectAll();
            named<QPushButton>(window, QStringLiteral("cmdSel"))->click();
            named<QCheckBox>(window, QStringLiteral("chkSql"))->setChecked(true);
            test::onNextModal([](QWidget* preview) {
                if (preview->objectName() == QLatin1String("frmSQLEdit")) ::raise(SIGTERM);
            });
            // The click comes from the event loop, as the user's does, so that the program's end
            // is the loop's end.
            QTimer::singleShot(0, [window] { named<QPushButton>(window, QStringLiteral("cmdSql"))->click(); });
            QTimer::singleShot(20000, [] { std::_Exit(3); });
            QApplication::exec();
            std::_Exit(!anyWindowShows() && !QFile::exists(file("出力.csv")) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
