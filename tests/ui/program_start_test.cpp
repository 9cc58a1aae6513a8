// The program as the desktop starts it: on a file (a double-click, "Open with"), and ended by a
// termination signal at whatever window it shows.

#include "modal_driver.h"
#include "support/quiet_screen_saver.h"
#include "support/scripted_launcher.h"
#include "ui/program.h"
#include "ui/termination_signals.h"
#include "window_fixture.h"

#include "app/settings.h"
#include "app/version.h"
#include "common/clock.h"
#include "common/error_catalog.h"
#include "condfile/condition_file.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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

// The program itself, as a script or the desktop starts it.
class DesktopProgram : public testing::Test {
protected:
    // Without a display: what a terminal without one, or a package's check, has.
    static QProcessEnvironment withoutDisplay() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
        return environment;
    }

    const QString program = QStringLiteral(TOLVIK_BINARY_DIR "/src/ui/tolvik");
};

TEST_F(DesktopProgram, HelpAndVersionAnswerOnStandardOutputWithoutADisplay) {
    const struct {
        const char* option;
        QString starts;
    } cases[] = {
        {"--help", QStringLiteral("usage: tolvik [FILE]\n")},
        {"-h", QStringLiteral("usage: tolvik [FILE]\n")},
        {"--version", QStringLiteral("tolvik ") + app::fullVersionText() + QLatin1Char('\n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(program, {QString::fromLatin1(c.option)});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(c.starts)) << out.toStdString();
        EXPECT_TRUE(out.endsWith(QLatin1Char('\n')));
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
    }
}

// Whether the process catches SIGTERM yet (its handlers are set once its windows can show).
bool catchesTermination(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// The program waits at the selection dialog; one SIGTERM ends it, as `timeout` or a log-out sends it.
TEST_F(DesktopProgram, OneSigtermAtTheSelectionDialogEndsIt) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {home.filePath(QStringLiteral("無い.mdb"))});
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!catchesTermination(process.processId()) && !waited.hasExpired(30000)) QThread::msleep(10);
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(30000);
    if (!ended) process.kill();
    ASSERT_TRUE(ended) << "still running after the signal";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed by the signal";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

}  // namespace
