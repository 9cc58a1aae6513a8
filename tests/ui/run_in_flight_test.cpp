// What a user does to the main window while a run writes its rows: every action is held back
// until the run has ended, the file is the whole result of the set-up that was started, and
// the program ends after the exit question. Closing the window instead cancels the run, and
// the window closes once the run has ended.

#include "modal_driver.h"
#include "support/qt_printers.h"
#include "support/quiet_screen_saver.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_launcher.h"
#include "support/scripted_prompter.h"
#include "ui/main_window.h"
#include "ui/status_window.h"
#include "ui/termination_signals.h"

#include "app/connection.h"
#include "common/codepage.h"
#include "mkmdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace tolvik;

constexpr int kRows = 300;

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = CodePage::cp932().decode(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool anyWindowShows() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) { return window->isVisible(); });
}

// 明細 with 300 numbered rows, and a second table to choose meanwhile.
// Public: the table of actions reaches the window through it.
class RunInFlight : public testing::Test {
public:
    void SetUp() override {
        mkmdb::Database fixture;
        auto& lines = fixture.addTable("明細", {{"番号", mkmdb::dbLong}, {"名前", mkmdb::dbText, 20}});
        lines.generateRows(kRows, [](uint64_t i, mkmdb::Row& row) {
            row = {static_cast<int64_t>(i + 1), "名" + std::to_string(i + 1)};
        });
        fixture.addTable("別表", {{"値", mkmdb::dbLong}}).addRow({1});
        ASSERT_TRUE(fixture.write(folder.filePath(QStringLiteral("明細.mdb")).toStdString()).ok());
        state.DbName = folder.filePath(QStringLiteral("明細.mdb"));
    }

    // The main window with every field of 明細 chosen, sorted by its number, with a header.
    void openWindow() {
        ASSERT_EQ(app::MDB_Open(state), 0);
        window = std::make_unique<ui::MainWindow>(context, desktop);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        auto* tables = at<QComboBox>("cmbTable");
        const int entry = tables->findText(QStringLiteral("明細"));
        tables->setCurrentIndex(entry);
        emit tables->activated(entry);
        at<QPushButton>("cmdSelAll")->click();
        auto* sortField = at<QComboBox>("cmbKitem_0");
        sortField->setCurrentIndex(1);
        emit sortField->activated(1);
        at<QCheckBox>("chkSql")->setChecked(false);
        at<QCheckBox>("chkHeader")->setChecked(true);
        at<QLineEdit>("txtName")->setText(csv);
    }

    template <class T = QWidget>
    T* at(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static ui::StatusWindow* statusWindow() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<ui::StatusWindow*>(top)) return found;
        return nullptr;
    }

    // Runs `act` on the writing's thread once 10 lines are written, the writing waiting for it.
    void whenTenLinesAreWrittenOnItsThread(const std::function<void()>& act) {
        ui::StatusWindow* status = statusWindow();
        ASSERT_NE(status, nullptr);
        QObject::connect(
            status, &ui::StatusWindow::countChanged, status,
            [act](qint64 count) {
                if (count == 10) act();
            },
            Qt::DirectConnection);
    }

    // Runs `act` on the window's thread once 10 lines are written, the writing waiting for it.
    void whenTenLinesAreWritten(const std::function<void()>& act) {
        ui::StatusWindow* status = statusWindow();
        whenTenLinesAreWrittenOnItsThread(
            [status, act] { QMetaObject::invokeMethod(status, act, Qt::BlockingQueuedConnection); });
    }

    QTemporaryDir folder;
    QString csv = folder.filePath(QStringLiteral("明細.csv"));
    app::AppState state;
    test::ScriptedPrompter prompter;
    test::ScriptedFileDialogs fileDialogs;
    ui::WindowContext context{state, prompter, fileDialogs, folder.path()};
    test::ScriptedLauncher launcher;
    FixedClock clock{QDate(2024, 4, 15)};
    test::QuietScreenSaver screenSaver;
    ui::DesktopSeams desktop{launcher, clock, screenSaver};
    std::unique_ptr<ui::MainWindow> window;
};

TEST_F(RunInFlight, WhatTheUserDoesMeanwhileWaitsAndTheFileIsTheSetUpStarted) {
    struct Case {
        const char* what;
        std::function<void(RunInFlight&)> act;
        bool closes;
    };
    const QList<Case> cases{
        {"行う and a limit of 5 typed",
         [](RunInFlight& t) {
             QTest::mouseClick(t.at<QRadioButton>("optMax_0"), Qt::LeftButton);
             QTest::keyClicks(t.at<QLineEdit>("txtMax"), QStringLiteral("5"));
         },
         false},
        {"ヘッダ作成 and ＳＱＬ表示 clicked",
         [](RunInFlight& t) {
             QTest::mouseClick(t.at<QCheckBox>("chkHeader"), Qt::LeftButton);
             QTest::mouseClick(t.at<QCheckBox>("chkSql"), Qt::LeftButton);
         },
         false},
        {"another table chosen", [](RunInFlight& t) { QTest::keyClick(t.at<QComboBox>("cmbTable"), Qt::Key_Down); },
         false},
        {"閉じる pressed", [](RunInFlight& t) { QTest::mouseClick(t.at<QPushButton>("cmdEnd"), Qt::LeftButton); }, false},
        {"the version box asked for",
         [](RunInFlight& t) { QTest::mouseClick(t.at<QPushButton>("lblVer"), Qt::LeftButton); }, false},
        {"環境設定 pressed", [](RunInFlight& t) { QTest::mouseClick(t.at<QPushButton>("cmdEnv"), Qt::LeftButton); },
         false},
        {"the window closed by its frame", [](RunInFlight& t) { t.window->close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openWindow();
        prompter.shown.clear();
        // The watcher may outlive this case by up to two seconds, so it owns what it fills in.
        const auto modalOpened = std::make_shared<QString>();
        test::onNextModal([modalOpened](QWidget* modal) {
            *modalOpened = modal->objectName();
            modal->close();
        });
        whenTenLinesAreWritten([&] { c.act(*this); });

        at<QPushButton>("cmdSql")->click();

        EXPECT_EQ(*modalOpened, QString()) << "no window opens during the run";
        EXPECT_TRUE(prompter.shown.isEmpty()) << "no question during the run";
        const QStringList lines = linesOf(csv);
        if (c.closes) {
            EXPECT_FALSE(window->isVisible()) << "closed once the run had ended";
            EXPECT_LT(lines.size(), kRows + 1) << "the run was cancelled";
            EXPECT_FALSE(anyWindowShows());
            continue;
        }
        ASSERT_EQ(lines.size(), kRows + 1);
        EXPECT_EQ(lines.first(), QStringLiteral("番号,名前"));
        EXPECT_EQ(lines.last(), QStringLiteral("300,\"名300\""));
        EXPECT_TRUE(window->isVisible());

        prompter.answers = {PromptAnswer::No};
        at<QPushButton>("cmdEnd")->click();
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("終了時に内容を保存しますか？"));
        EXPECT_FALSE(anyWindowShows()) << "the program ends";
    }
}

// SIGTERM while the rows are written ends the program as closing the window does, but keeps
// the old file: the run is cancelled, the window closes once it has ended, the old CSV is as it
// was and nothing is left beside it. In a child process of its own, since the signal withdraws
// every output of the process for good.
TEST_F(RunInFlight, SigtermEndsTheRunAndTheProgramAndKeepsTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QFile old(csv);
            old.open(QIODevice::WriteOnly);
            old.write("old\r\n");
            old.close();
            const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            const ui::TerminationSignals termination;
            openWindow();
            // The writing waits until the window's thread has taken the signal, as a slow disk
            // would make it: on a fast one the run could end first.
            whenTenLinesAreWrittenOnItsThread([this] {
                ::raise(SIGTERM);
                for (int waited = 0; state.CancelReq != 1 && waited < 10000; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            at<QPushButton>("cmdSql")->click();
            QFile kept(csv);
            kept.open(QIODevice::ReadOnly);
            const QByteArray content = kept.readAll();
            const QStringList after = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            const bool sound = content == "old\r\n" && !window->isVisible() && !anyWindowShows() && after == before && !HasFailure();
            if (!sound)
                std::fprintf(stderr, "file %s, window %s, folder %s\n", content.left(40).toHex().constData(),
                             window->isVisible() ? "open" : "closed", after.join(u' ').toUtf8().constData());
            std::_Exit(sound ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
