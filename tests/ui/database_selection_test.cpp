/*
 * Drives the database selection dialog through its named controls, using the shared window
 * fixture's state, scripted prompter, scripted file dialogs and file helpers. open() builds a
 * fresh dialog over the fixture's context and shows it active, so focus can be checked. The tests
 * cover several behaviours: the boxes start from the state's names, Enter walks the focus from box
 * to box, and blank names are asked for. A file that is not a database gives a failure box and
 * status message, while one that opens connects and closes the dialog. The browse buttons send
 * fixed requests to the file dialogs. Loading a condition file runs the browser as a nested modal
 * window that the modal driver finishes.
 */
#include "ui/database_selection_dialog.h"

#include "condfile/condition_file.h"
#include "modal_driver.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using namespace tolvik;
using namespace tolvik::ui;

class DatabaseSelection : public test::WindowTest {
protected:
    // Each call replaces the dialog; showing it active is what lets the focusWidget checks pass.
    void open() {
        dialog = std::make_unique<DatabaseSelectionDialog>(context);
        showAndActivate(dialog.get());
    }
    QLineEdit* box(const char* name) { return named<QLineEdit>(dialog.get(), QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return named<QPushButton>(dialog.get(), QString::fromLatin1(name)); }
    QString status() { return named<QLabel>(dialog.get(), QStringLiteral("lblMsg"))->text(); }

    std::unique_ptr<DatabaseSelectionDialog> dialog;
};

TEST_F(DatabaseSelection, OpensWithTheNamesOfTheState) {
    state.DbName = database();
    state.CsvFile = QStringLiteral("/tmp/受注.csv");
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ＭＤＢ名指定"));
    EXPECT_EQ(box("txtDbname")->text(), database());
    EXPECT_EQ(box("txtCsvname")->text(), QStringLiteral("/tmp/受注.csv"));
    EXPECT_EQ(box("txtDbname")->accessibleName(), QStringLiteral("ＭＤＢ名"));
    EXPECT_EQ(box("txtCsvname")->accessibleName(), QStringLiteral("ＣＳＶファイル名"));
}

// The second Enter moves focus onto the run button without pressing it, so nothing connects and
// the dialog stays.
TEST_F(DatabaseSelection, EnterTwiceLeavesTheFocusOnRunWithoutConnecting) {
    state.DbName = database();
    state.CsvFile = QStringLiteral("/tmp/受注.csv");
    open();
    box("txtDbname")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box("txtCsvname"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), button("cmdGo"));
    EXPECT_EQ(state.Connected, 0);
    EXPECT_TRUE(dialog->isVisible());
}

// With both boxes empty, pressing run puts a message on the status line; one keystroke in either
// box clears it.
TEST_F(DatabaseSelection, TypingIntoEitherBoxEmptiesTheStatusLine) {
    open();
    for (const char* name : {"txtDbname", "txtCsvname"}) {
        button("cmdGo")->click();
        ASSERT_FALSE(status().isEmpty());
        QTest::keyClick(box(name), Qt::Key_A);
        EXPECT_EQ(status(), QString()) << name;
    }
}

// A name of only blanks counts as missing; the database name is checked before the CSV name, and
// focus goes to the box that is lacking.
TEST_F(DatabaseSelection, MissingNamesAreAskedForWithTheFocusOnTheirBox) {
    open();
    box("txtDbname")->setText(QStringLiteral("   "));
    button("cmdGo")->click();
    EXPECT_EQ(status(), QStringLiteral("ＭＤＢ名を指定してください"));
    EXPECT_EQ(QApplication::focusWidget(), box("txtDbname"));

    box("txtDbname")->setText(database());
    button("cmdGo")->click();
    EXPECT_EQ(status(), QStringLiteral("ＣＳＶファイル名を指定してください"));
    EXPECT_EQ(QApplication::focusWidget(), box("txtCsvname"));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DatabaseSelection, AFileThatIsNoDatabaseIsReportedAndTheDialogStays) {
    // 4096 bytes of one letter under a database extension, so opening it has to fail on its
    // contents rather than on its name.
    QFile text(file("メモ.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    open();
    box("txtDbname")->setText(file("メモ.mdb"));
    box("txtCsvname")->setText(file("out.csv"));
    button("cmdGo")->click();
    EXPECT_EQ(status(), QStringLiteral("ＤＢ接続に失敗しました"));
    ASSERT_EQ(prompter.shown.size(), 1);
    // The box starts with the status message followed by a carriage return, with further detail
    // after it.
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("ＤＢ接続に失敗しました\r")));
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Tolvik for ACCESS"));
    EXPECT_TRUE(dialog->isVisible());
    // The typed name is kept in the state even though the connection failed.
    EXPECT_EQ(state.DbName, file("メモ.mdb"));
}

// A database that opens hides the dialog with the Connected outcome, marks the state connected and
// takes the CSV name into the state.
TEST_F(DatabaseSelection, ADatabaseThatOpensClosesTheDialog) {
    open();
    box("txtDbname")->setText(database());
    box("txtCsvname")->setText(file("out.csv"));
    button("cmdGo")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->outcome(), app::SelectionOutcome::Connected);
    EXPECT_EQ(state.Connected, 1);
    EXPECT_EQ(state.CsvFile, file("out.csv"));
}

// Only one answer is queued, so the second browse gets an empty string, the scripted form of a
// cancelled dialog, and leaves its box unchanged.
TEST_F(DatabaseSelection, TheBrowseButtonsAskForAnAccessFileToReadAndACsvFileToWrite) {
    open();
    box("txtDbname")->setText(QStringLiteral("/data/販売.mdb"));
    box("txtCsvname")->setText(QStringLiteral("/data/受注.csv"));
    fileDialogs.answers = {QStringLiteral("/data/在庫.mdb")};
    button("cmdDbname")->click();
    button("cmdCsvName")->click();  // cancelled
    EXPECT_EQ(box("txtDbname")->text(), QStringLiteral("/data/在庫.mdb"));
    EXPECT_EQ(box("txtCsvname")->text(), QStringLiteral("/data/受注.csv"));

    ASSERT_EQ(fileDialogs.requests.size(), 2);
    const FileDialogRequest& mdb = fileDialogs.requests[0];
    EXPECT_EQ(mdb.title, QStringLiteral("Ａｃｃｅｓｓ（ＭＤＢ）の指定"));
    // Each request starts from its box's current text.
    EXPECT_EQ(mdb.currentPath, QStringLiteral("/data/販売.mdb"));
    EXPECT_EQ(mdb.options, FileDialogOptions(FileDialogOption::FileMustExist));
    ASSERT_EQ(mdb.filters.size(), 2);
    // Every kind the program opens (a protected .accdb too), and the way out of the filter.
    EXPECT_EQ(mdb.filters[0].pattern, QStringLiteral("*.mdb *.mde *.accdb"));
    EXPECT_EQ(mdb.filters[1].description, QStringLiteral("全てのファイル(*.*)"));
    EXPECT_EQ(mdb.filters[1].pattern, QStringLiteral("*.*"));
    const FileDialogRequest& csv = fileDialogs.requests[1];
    EXPECT_EQ(csv.title, QStringLiteral("ＣＳＶファイル名の指定"));
    EXPECT_EQ(csv.currentPath, QStringLiteral("/data/受注.csv"));
    // The CSV browse asks before overwriting, while the database browse requires a file that
    // already exists; its filter pattern is the bare extension.
    EXPECT_EQ(csv.options, FileDialogOptions(FileDialogOption::OverwritePrompt));
    EXPECT_EQ(csv.filters[0].pattern, QStringLiteral("csv"));
}

// The close button ends with the Closed outcome, and the name typed into the box never reaches the
// state.
TEST_F(DatabaseSelection, CloseLeavesWithNothingChosen) {
    state.DbName = database();
    open();
    box("txtDbname")->setText(file("別.mdb"));
    button("cmdEnd")->click();
    EXPECT_EQ(dialog->outcome(), app::SelectionOutcome::Closed);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(state.DbName, database());
}

// Neither Escape nor close(), the path taken by the window frame's close, hides the dialog.
TEST_F(DatabaseSelection, EscapeAndTheWindowFrameDoNotCloseIt) {
    open();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
}

// The browser itself opens over the dialog: left by "閉じる", nothing is loaded and the dialog
// stays; a loaded file closes the dialog with the file's names.
TEST_F(DatabaseSelection, LoadingOpensTheBrowserAndClosesOnlyAfterALoad) {
    // A condition file written straight into the fixture's folder, with names different from the
    // state's, so a load can be told apart from no load.
    app::AppState saved;
    saved.DbName = file("販売.mdb");
    saved.CsvFile = file("売上.csv");
    saved.Query.TableName = QStringLiteral("受注");
    ASSERT_TRUE(condfile::writeConditionFile(file("月次.tkd"), saved).ok());
    // WorkFolder points the browser at that folder.
    state.WorkFolder = folder.path() + QLatin1Char('/');
    state.DbName = database();
    open();

    QString browserTitle;
    // Registers work for the next modal window, which is the browser opened by the read button; it
    // records the caption and leaves through the close button.
    test::finishInNextModal([&browserTitle](QWidget* browser) {
        browserTitle = browser->windowTitle();
        named<QPushButton>(browser, QStringLiteral("cmdEnd"))->click();
    });
    // The click returns only after the nested browser has ended.
    button("cmdRead")->click();
    EXPECT_EQ(browserTitle, QStringLiteral("条件ファイル読み込み"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(state.DbName, database());

    // Second round: pick the first listed file and press go, which loads it.
    test::finishInNextModal([](QWidget* browser) {
        // The load mode's name box is read-only: a file is chosen in the list.
        named<QListWidget>(browser, QStringLiteral("lstDetail"))->setCurrentRow(0);
        named<QPushButton>(browser, QStringLiteral("cmdGo"))->click();
    });
    button("cmdRead")->click();
    // After a load the dialog closes with the SetupLoaded outcome, and the file's names and table
    // replace the state's.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->outcome(), app::SelectionOutcome::SetupLoaded);
    EXPECT_EQ(state.DbName, saved.DbName);
    EXPECT_EQ(state.CsvFile, saved.CsvFile);
    EXPECT_EQ(state.Query.TableName, saved.Query.TableName);
}

}  // namespace
