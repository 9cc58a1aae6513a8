/*
 * Drives the condition-file browser and the folder dialog through their named controls in real Qt
 * windows over a temporary folder, with a scripted prompter and scripted file dialogs answering in
 * place of message boxes and file choosers. SetUp points the shared state's WorkFolder at that
 * folder, so the windows list and write files there. openBrowser shows a window and waits until it
 * is active before any control is touched. The tests check captions, status-line messages, focus,
 * each dialog's result and outcome, and what ends up in the state or on disk. They include a
 * save-then-load round trip compared byte for byte with a file written directly by
 * writeConditionFile.
 */
#include "condfile/condition_file.h"
#include "support/qt_printers.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/condition_file_browser.h"
#include "ui/folder_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;
using namespace tolvik::ui;

// Gives an empty array when the file cannot be opened, so a missing file never equals any
// non-empty expected contents.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The windows of the condition files, opened directly over a folder of their own.
class ConditionFileWindows : public testing::Test {
protected:
    // Stops the test before any window opens when the temporary folder could not be made;
    // WorkFolder is handed over with a trailing slash.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        state.WorkFolder = folder.path() + QLatin1Char('/');
    }

    // Waits for activation because focus checks such as hasFocus and typed keys only reach an
    // active window; the returned pointer owns the window, which goes away at the end of the
    // caller's scope.
    std::unique_ptr<ConditionFileBrowserWindow> openBrowser(condfile::BrowserMode mode) {
        auto window = std::make_unique<ConditionFileBrowserWindow>(context, mode);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // A missing child adds a non-fatal failure that names the control, and the null pointer is
    // still returned to the caller.
    template <class T>
    static T* control(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A real mouse click, so the button's own click handling runs just as it would for a user.
    static void click(QWidget& window, const char* button) {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }

    // Row texts in list order, so tests can compare a whole list at once, padding included.
    static QStringList lines(QListWidget* list) {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
        return texts;
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // The members are declared before context, so the state, prompter and file dialogs it refers
    // to already exist when it is built.
    QTemporaryDir folder;
    app::AppState state;
    test::ScriptedPrompter prompter;
    test::ScriptedFileDialogs fileDialogs;
    WindowContext context{state, prompter, fileDialogs, QStringLiteral("/opt/tolvik")};
};

// Load mode disables the name and detail boxes and Save mode enables them; each case opens a fresh
// window, and the one from the previous case is destroyed at the end of its iteration.
TEST_F(ConditionFileWindows, TheModeSetsTheCaptionTheButtonAndTheBoxes) {
    const struct {
        condfile::BrowserMode mode;
        const char* caption;
        const char* button;
        bool boxesEnabled;
    } cases[] = {
        {condfile::BrowserMode::Load, "条件ファイル読み込み", "読み込み", false},
        {condfile::BrowserMode::Save, "条件ファイル保存", "保 存", true},
    };
    for (const auto& c : cases) {
        const auto window = openBrowser(c.mode);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(control<QPushButton>(*window, "cmdGo")->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(control<QLineEdit>(*window, "txtFile")->isEnabled(), c.boxesEnabled);
        EXPECT_EQ(control<QLineEdit>(*window, "txtDetail")->isEnabled(), c.boxesEnabled);
    }
}

// `saved` is the reference set-up: it is copied into the state, saved through the window, and then
// written directly for comparison.
TEST_F(ConditionFileWindows, ASetUpSavedFromTheWindowComesBackWholeWhenLoadedThroughIt) {
    app::AppState saved;
    saved.DbName = QStringLiteral("/data/販売.mdb");
    saved.CsvFile = QStringLiteral("/data/受注.csv");
    saved.Query.TableName = QStringLiteral("受注 *");
    saved.Query.Items = {{QStringLiteral("得意先")}, {QStringLiteral("件数:カウント<受注番号>")}};
    saved.Query.Keys = {{QStringLiteral("得意先"), 1}};
    saved.Query.Searches = {{QStringLiteral("受注日"), 6, QStringLiteral("#%%TODAY-1M%%#"), QStringLiteral("#%%TODAY%%#"), 1}};
    saved.SqlDisp = 1;
    saved.ExcelMaxRows = 500;
    state.DbName = saved.DbName;
    state.CsvFile = saved.CsvFile;
    state.Query = saved.Query;
    state.SqlDisp = saved.SqlDisp;
    state.ExcelMaxRows = saved.ExcelMaxRows;

    {
        // The save window lives only inside this block, so it is gone before the load window
        // opens.
        const auto window = openBrowser(condfile::BrowserMode::Save);
        // QTest types ASCII keys only: the Japanese text is put in as an input method would.
        control<QLineEdit>(*window, "txtFile")->setText(QStringLiteral("月次"));
        control<QLineEdit>(*window, "txtDetail")->setText(QStringLiteral("毎月, 初めに"));
        // The first press uses a name without the extension: the window refuses it on its status
        // line, puts focus back in the name box and stays open.
        click(*window, "cmdGo");
        EXPECT_EQ(control<QLabel>(*window, "lblMsg")->text(), QStringLiteral("識別子は'.tkd'を指定してください"));
        EXPECT_TRUE(control<QLineEdit>(*window, "txtFile")->hasFocus());
        EXPECT_TRUE(window->isVisible());

        // Moves the cursor to the end without selecting, so the typed ".tkd" is appended rather
        // than replacing the name.
        control<QLineEdit>(*window, "txtFile")->end(false);
        QTest::keyClicks(control<QLineEdit>(*window, "txtFile"), QStringLiteral(".tkd"));
        click(*window, "cmdGo");
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_EQ(window->outcome(), BrowserOutcome::Saved);
    }
    // The window stores the detail box as CondComment, so the reference copy gets the same comment
    // before it is written; equal bytes then show the window wrote the state plus that comment and
    // nothing more.
    saved.CondComment = QStringLiteral("毎月, 初めに");
    QTemporaryDir other;
    ASSERT_TRUE(condfile::writeConditionFile(other.filePath(QStringLiteral("x.tkd")), saved).ok());
    EXPECT_EQ(fileBytes(path(QStringLiteral("月次.tkd"))), fileBytes(other.filePath(QStringLiteral("x.tkd"))));

    // The state is wiped except for WorkFolder, so every value checked after the load can only
    // have come from the file.
    app::AppState loaded = state;
    state = app::AppState();
    state.WorkFolder = loaded.WorkFolder;
    const auto window = openBrowser(condfile::BrowserMode::Load);
    auto* list = control<QListWidget>(*window, "lstDetail");
    // A list line is the file name padded with blanks, followed by the file's comment.
    EXPECT_EQ(lines(list), QStringList{QStringLiteral("月次.tkd          毎月, 初めに")});
    // Selecting a row fills the path label with the full path and the boxes with the name and the
    // comment.
    list->setCurrentRow(0);
    EXPECT_EQ(control<QLabel>(*window, "lblFile")->text(), path(QStringLiteral("月次.tkd")));
    EXPECT_EQ(control<QLineEdit>(*window, "txtFile")->text(), QStringLiteral("月次.tkd"));
    EXPECT_EQ(control<QLineEdit>(*window, "txtDetail")->text(), QStringLiteral("毎月, 初めに"));
    click(*window, "cmdGo");
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->outcome(), BrowserOutcome::Loaded);
    EXPECT_EQ(state.DbName, saved.DbName);
    EXPECT_EQ(state.CsvFile, saved.CsvFile);
    EXPECT_EQ(state.Query.TableName, saved.Query.TableName);
    ASSERT_EQ(state.Query.Items.size(), 2);
    EXPECT_EQ(state.Query.Items[1].ItemText, saved.Query.Items[1].ItemText);
    ASSERT_EQ(state.Query.Searches.size(), 1);
    EXPECT_EQ(state.Query.Searches[0].Key1, saved.Query.Searches[0].Key1);
    EXPECT_EQ(state.Query.Searches[0].Connector, 1);
    EXPECT_EQ(state.ExcelMaxRows, 500);
    EXPECT_EQ(state.CondComment, saved.CondComment);
}

// A file that has the extension but not the contents: the test checks the messages for no
// selection and for a bad file, all shown on the status line.
TEST_F(ConditionFileWindows, MessagesOfTheBrowserStandOnItsStatusLine) {
    QFile junk(path(QStringLiteral("junk.tkd")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a condition file\r\n");
    junk.close();
    const auto window = openBrowser(condfile::BrowserMode::Load);
    auto* message = control<QLabel>(*window, "lblMsg");
    click(*window, "cmdGo");
    EXPECT_EQ(message->text(), QStringLiteral("ファイルを選択してください"));
    // Delete and copy with nothing chosen share one message, which differs from the one the go
    // button gives.
    click(*window, "cmdDel");
    EXPECT_EQ(message->text(), QStringLiteral("ファイルを指定してください"));
    click(*window, "cmdCopy");
    EXPECT_EQ(message->text(), QStringLiteral("ファイルを指定してください"));
    // Choosing a row clears any earlier message.
    control<QListWidget>(*window, "lstDetail")->setCurrentRow(0);
    EXPECT_TRUE(message->text().isEmpty());
    click(*window, "cmdGo");
    // The error names its cause inside the brackets and ends with the file's full path; the window
    // stays open after it.
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("条件ファイルではありません（"))) << message->text().toStdString();
    EXPECT_TRUE(message->text().endsWith(QStringLiteral(": ") + path(QStringLiteral("junk.tkd"))));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ConditionFileWindows, ClosingLeavesNothingLoadedAndWorkFolderWhereTheBrowserWent) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("下")));
    const auto window = openBrowser(condfile::BrowserMode::Load);
    auto* folders = control<QListWidget>(*window, "dirDir");
    // Folder entries are matched by their ending and trimmed below because an entry's text carries
    // more than the bare name.
    const QList<QListWidgetItem*> found = folders->findItems(QStringLiteral("下"), Qt::MatchEndsWith);
    ASSERT_EQ(found.size(), 1);
    folders->setCurrentItem(found[0]);
    // Return on the folder list enters the folder and moves WorkFolder at once, with no trailing
    // slash.
    QTest::keyClick(folders, Qt::Key_Return);
    EXPECT_EQ(state.WorkFolder, path(QStringLiteral("下")));
    EXPECT_EQ(folders->currentItem()->text().trimmed(), QStringLiteral("下"));

    // Escape closes the browser with the Closed outcome, and WorkFolder stays where the browser
    // went.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->outcome(), BrowserOutcome::Closed);
    EXPECT_EQ(state.WorkFolder, path(QStringLiteral("下")));
}

// A name of only blanks is refused on the status line; a real name is confirmed through the
// prompter, which answers Ok because its queue is empty, so the folder is made, the dialog is
// accepted and WorkFolder moves into it.
TEST_F(ConditionFileWindows, TheFolderDialogMakesTheFolderInTheFolderItShows) {
    FolderDialog dialog(context);
    dialog.show();
    auto* name = control<QLineEdit>(dialog, "txtDir");
    QTest::keyClicks(name, QStringLiteral("  "));
    click(dialog, "cmdGo");
    EXPECT_EQ(control<QLabel>(dialog, "lblMsg")->text(), QStringLiteral("フォルダ名を指定してください"));

    name->setText(QStringLiteral("新しい"));
    click(dialog, "cmdGo");
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, path(QStringLiteral("新しい")) + QStringLiteral("のフォルダを作成しますか"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("新しい"))).isDir());
    EXPECT_EQ(state.WorkFolder, path(QStringLiteral("新しい")));
}

}  // namespace
