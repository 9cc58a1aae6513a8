/*
 * Tests ConditionFileBrowser, which lists condition files in a work folder and lets the user pick,
 * load, save, delete or copy them, along with the makeFolder, folderEntries, driveRoots and
 * driveOf helpers. Each browser test builds a browser over a shared AppState, a ScriptedPrompter
 * that answers yes/no prompts from a queue and records each one shown, and a ScriptedFileDialogs
 * that answers file dialogs from a queue and records each request. The browser writes its effects
 * back into the AppState, chiefly WorkFolder and CondComment, and the tests read them there.
 */
#include "condfile/condition_browser.h"

#include "condfile/condition_file.h"
#include "condfile/folder_lists.h"

#include "support/qt_printers.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tolvik::condfile {
namespace {

using test::ScriptedFileDialogs;
using test::ScriptedPrompter;
using Outcome = ConditionFileBrowser::Outcome;

// Returns an empty array when the file cannot be opened, so a missing file shows up as a byte
// mismatch in the caller's comparison.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A free function, separate from the fixture's SetUp override. It builds a small state the writer
// accepts: the given comment and table, a fixed database path, one item and SqlDisp set, with
// every other field left at its default.
app::AppState setUp(const QString& comment, const QString& table) {
    app::AppState state;
    state.CondComment = comment;
    state.DbName = QStringLiteral("/data/販売.mdb");
    state.Query.TableName = table;
    state.Query.Items = {{QStringLiteral("得意先")}};
    state.SqlDisp = 1;
    return state;
}

// The table is fixed, so files laid down this way differ only in their comment.
void writeConditionFileAt(const QString& path, const QString& comment) {
    ASSERT_TRUE(writeConditionFile(path, setUp(comment, QStringLiteral("受注"))).ok());
}

class Browser : public testing::Test {
protected:
    // The trailing slash matters, because later tests compare WorkFolder with exactly this string
    // to show that picking a file leaves it alone.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        state.WorkFolder = folder.path() + QLatin1Char('/');
    }

    // emplace destroys any earlier browser, so each call starts fresh over the same state,
    // prompter and dialogs, and a reference from an earlier call must not be used afterwards. The
    // home path is where the browser falls back when WorkFolder cannot be listed.
    ConditionFileBrowser& opened(BrowserMode mode) {
        browser.emplace(mode, state, prompter, fileDialogs, QDir::homePath());
        browser->open();
        return *browser;
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    app::AppState state;
    ScriptedPrompter prompter;
    ScriptedFileDialogs fileDialogs;
    // Held in an optional so that a browser is built only after SetUp has filled WorkFolder, and
    // so that opened() can rebuild it.
    std::optional<ConditionFileBrowser> browser;
};

// The listing leaves out c.txt, the empty file and the folder named folder.tkd. It keeps
// notes.tkd, which has no start marker, and shows it with a blank comment.
TEST_F(Browser, ListsTheNonEmptyConditionFilesByNameWithTheirWholeComments) {
    writeConditionFileAt(path(QStringLiteral("b.tkd")), QStringLiteral(" 月次, \"売上\""));
    writeConditionFileAt(path(QStringLiteral("A.TKD")), QStringLiteral("大文字"));
    writeConditionFileAt(path(QStringLiteral("a_very_long_file_name.tkd")), QStringLiteral("長い"));
    writeConditionFileAt(path(QStringLiteral("受注一覧.tkd")), QStringLiteral("全角"));
    writeConditionFileAt(path(QStringLiteral("c.txt")), QStringLiteral("other"));
    writeBytes(path(QStringLiteral("empty.tkd")), {});
    writeBytes(path(QStringLiteral("notes.tkd")), "[コメント]\r\nnot a condition file\r\n");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.tkd")));

    const QList<ListedFile> files = opened(BrowserMode::Load).files();
    QStringList lines;
    for (const ListedFile& file : files) lines << file.text();
    // Names are padded to 18 display columns, with each full-width character counting as two:
    // A.TKD takes 5 columns plus 13 spaces, and 受注一覧.tkd takes 4×2+4 = 12 plus 6. Longer names are
    // cut to 16 columns before padding, so a_very_long_file_name.tkd shows as a_very_long_file
    // plus 2 spaces. The comment follows exactly as written, leading space and quotes included.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("A.TKD             大文字"),
                         QStringLiteral("a_very_long_file  長い"),
                         QStringLiteral("b.tkd              月次, \"売上\""),
                         QStringLiteral("notes.tkd         "),
                         QStringLiteral("受注一覧.tkd      全角"),
                     }));
}

TEST_F(Browser, PickingALineChoosesTheWholeNameEvenWhereTheListCutsIt) {
    writeConditionFileAt(path(QStringLiteral("a_very_long_file_name.tkd")), QStringLiteral(" 長い "));
    ConditionFileBrowser& b = opened(BrowserMode::Load);
    const auto picked = b.pick(0);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->name, QStringLiteral("a_very_long_file_name.tkd"));
    EXPECT_EQ(picked->comment, QStringLiteral(" 長い "));
    // pick records the full path of the file, yet WorkFolder stays exactly as SetUp set it.
    EXPECT_EQ(b.chosenPath(), path(QStringLiteral("a_very_long_file_name.tkd")));
    EXPECT_EQ(state.WorkFolder, folder.path() + QLatin1Char('/'));
    // In Load mode, with an empty name and comment, execute reads the picked file, returns Close,
    // and copies its comment into the state with the surrounding spaces kept.
    EXPECT_EQ(b.execute(QString(), QString()), Outcome::Close);
    EXPECT_EQ(state.CondComment, QStringLiteral(" 長い "));

    // An index outside the list picks nothing and also clears the earlier choice.
    EXPECT_FALSE(b.pick(-1).has_value());
    EXPECT_TRUE(b.chosenPath().isEmpty());
}

TEST_F(Browser, LoadingRefusesWhatIsNotThereOrNotAConditionFileAndChangesNothing) {
    writeConditionFileAt(path(QStringLiteral("gone.tkd")), QStringLiteral("c"));
    writeBytes(path(QStringLiteral("notes.tkd")), "just text\r\n");
    state.CondComment = QStringLiteral("前の値");
    ConditionFileBrowser& b = opened(BrowserMode::Load);

    // Before any pick, execute refuses with the select-a-file message and keeps the browser open.
    EXPECT_EQ(b.execute(QString(), QString()), Outcome::Stay);
    EXPECT_EQ(b.message(), QStringLiteral("ファイルを選択してください"));

    b.pick(0);  // gone.tkd, removed after the list was read
    QFile::remove(path(QStringLiteral("gone.tkd")));
    // A file removed after the list was read gets the same message as having no pick at all.
    EXPECT_EQ(b.execute(QString(), QString()), Outcome::Stay);
    EXPECT_EQ(b.message(), QStringLiteral("ファイルを選択してください"));

    // Index 1 is notes.tkd, which lists after gone.tkd. It has no start marker, so the refusal
    // reads as a line-1 complaint and ends with the file's full path.
    b.pick(1);
    EXPECT_EQ(b.execute(QString(), QString()), Outcome::Stay);
    EXPECT_TRUE(b.message().startsWith(QStringLiteral("条件ファイルではありません（1 行目が"))) << b.message().toStdString();
    EXPECT_TRUE(b.message().endsWith(QStringLiteral(": ") + path(QStringLiteral("notes.tkd"))));
    // None of these refusals changed the comment held in the state.
    EXPECT_EQ(state.CondComment, QStringLiteral("前の値"));
}

TEST_F(Browser, SavingWantsTheConditionFileExtensionInAnyLetterCase) {
    const struct {
        const char* typed;
        Outcome outcome;
    } cases[] = {
        {"月次", Outcome::StayMendName},
        {"月次.txt", Outcome::StayMendName},
        {"tkd", Outcome::StayMendName},
        {"月次.tkd", Outcome::Close},
        {"月次2.TKD", Outcome::Close},
        {"月次3.Tkd", Outcome::Close},
    };
    // Each case opens a fresh browser and types a name. Only names ending in .tkd, in any letter
    // case, close the browser. A bare tkd, a name with no extension or one with another extension
    // gives StayMendName and the extension message. chosenPath is the typed name in the work
    // folder even when the name is refused, and the file exists exactly when the outcome is Close.
    for (const auto& c : cases) {
        ConditionFileBrowser& b = opened(BrowserMode::Save);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(b.execute(typed, QStringLiteral("コメント")), c.outcome) << c.typed;
        EXPECT_EQ(b.chosenPath(), path(typed));
        EXPECT_EQ(b.message(), c.outcome == Outcome::Close ? QString() : QStringLiteral("識別子は'.tkd'を指定してください"));
        EXPECT_EQ(QFile::exists(path(typed)), c.outcome == Outcome::Close) << c.typed;
    }
}

TEST_F(Browser, SavingWritesTheSameBytesAsTheWriterAndOverwritesOnlyAfterYes) {
    // The fresh state clears CondComment. WorkFolder is set without a trailing slash, which shows
    // the save path is joined correctly either way.
    state = setUp(QString(), QStringLiteral("得意先"));
    state.WorkFolder = folder.path();
    ConditionFileBrowser& b = opened(BrowserMode::Save);
    ASSERT_EQ(b.execute(QStringLiteral("月次.tkd"), QStringLiteral("毎月の集計")), Outcome::Close);
    QTemporaryDir other;
    ASSERT_TRUE(writeConditionFile(other.filePath(QStringLiteral("x.tkd")),
                                   setUp(QStringLiteral("毎月の集計"), QStringLiteral("得意先"))).ok());
    // The second execute argument becomes the saved comment, so a file written directly from a
    // state holding that comment must match byte for byte.
    const QByteArray first = fileBytes(path(QStringLiteral("月次.tkd")));
    EXPECT_EQ(first, fileBytes(other.filePath(QStringLiteral("x.tkd"))));
    // A new file is written without asking.
    EXPECT_TRUE(prompter.shown.isEmpty());

    // Answering No to the overwrite prompt keeps the browser open and the file unchanged, even
    // though the table and comment now differ.
    prompter.answers = {PromptAnswer::No};
    state.Query.TableName = QStringLiteral("受注");
    EXPECT_EQ(opened(BrowserMode::Save).execute(QStringLiteral("月次.tkd"), QStringLiteral("別")), Outcome::Stay);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("条件ファイルが既に存在します。\r上書きしますか？"));
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(fileBytes(path(QStringLiteral("月次.tkd"))), first);

    // With Yes, the same save closes the browser and the bytes change, since both table and
    // comment differ from the first save.
    prompter.answers = {PromptAnswer::Yes};
    EXPECT_EQ(opened(BrowserMode::Save).execute(QStringLiteral("月次.tkd"), QStringLiteral("別")), Outcome::Close);
    EXPECT_NE(fileBytes(path(QStringLiteral("月次.tkd"))), first);
}

TEST_F(Browser, ASaveThatCannotBeWrittenSaysWhyAndKeepsThePreviousFile) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.tkd")));
    ConditionFileBrowser& b = opened(BrowserMode::Save);
    // A folder with the chosen name cannot be written as a file, so the save stays open with the
    // cannot-save message.
    EXPECT_EQ(b.execute(QStringLiteral("folder.tkd"), QString()), Outcome::Stay);
    EXPECT_TRUE(b.message().startsWith(QStringLiteral("条件ファイルを保存できません: "))) << b.message().toStdString();

    // root is not stopped by folder permissions, so the rest of this test could not make the write
    // fail.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    writeConditionFileAt(path(QStringLiteral("a.tkd")), QStringLiteral("前"));
    const QByteArray before = fileBytes(path(QStringLiteral("a.tkd")));
    // The owner may read and enter the folder but not create files in it.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    const Outcome outcome = opened(BrowserMode::Save).execute(QStringLiteral("a.tkd"), QStringLiteral("後"));
    // Write access is restored before the checks so that QTemporaryDir can still delete the
    // folder.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(outcome, Outcome::Stay);
    EXPECT_EQ(fileBytes(path(QStringLiteral("a.tkd"))), before);
}

TEST_F(Browser, WorkFolderFollowsTheFolderShownAndAFolderThatCannotBeListedIsRefused) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("下")));
    ConditionFileBrowser& b = opened(BrowserMode::Load);
    b.changeFolder(path(QStringLiteral("下")));
    // changeFolder sets WorkFolder to the path as given, without adding a slash.
    EXPECT_EQ(state.WorkFolder, path(QStringLiteral("下")));
    EXPECT_EQ(b.folder(), path(QStringLiteral("下")));

    // A folder that cannot be listed leaves both the shown folder and WorkFolder as they were, and
    // the message names that folder.
    b.changeFolder(path(QStringLiteral("無い")));
    EXPECT_EQ(b.message(), QStringLiteral("フォルダ %1 を開けません").arg(path(QStringLiteral("無い"))));
    EXPECT_EQ(b.folder(), path(QStringLiteral("下")));
    EXPECT_EQ(state.WorkFolder, path(QStringLiteral("下")));

    // A stored WorkFolder that cannot be listed at open makes the browser fall back to the cleaned
    // home path it was given. The message names the stored path, slash included.
    state.WorkFolder = path(QStringLiteral("無い/"));
    ConditionFileBrowser& again = opened(BrowserMode::Load);
    EXPECT_EQ(again.folder(), cleanFolder(QDir::homePath()));
    EXPECT_EQ(again.message(), QStringLiteral("フォルダ %1 を開けません").arg(path(QStringLiteral("無い/"))));
}

TEST_F(Browser, DeletingAsksFirstAndRefillsTheList) {
    writeConditionFileAt(path(QStringLiteral("a.tkd")), QStringLiteral("a"));
    ConditionFileBrowser& b = opened(BrowserMode::Load);
    // Calling remove with nothing picked only sets a message.
    b.remove();
    EXPECT_EQ(b.message(), QStringLiteral("ファイルを指定してください"));

    b.pick(0);
    // Declining keeps the file. The prompt names its full path followed by a full-width space.
    prompter.answers = {PromptAnswer::No};
    b.remove();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a.tkd"))));
    EXPECT_EQ(prompter.shown.back().text, path(QStringLiteral("a.tkd")) + QStringLiteral("　を削除しますか？"));

    // The choice survives the refusal, so this remove acts on the same file with no queued answer
    // left. The file goes, the list is read again, and the choice is cleared.
    b.remove();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.tkd"))));
    EXPECT_TRUE(b.files().isEmpty());
    EXPECT_TRUE(b.chosenPath().isEmpty());
}

TEST_F(Browser, CopyingAsksForTheTargetKeepsItsLetterCaseAndRefusesTheSourceItself) {
    writeConditionFileAt(path(QStringLiteral("Monthly.tkd")), QStringLiteral("m"));
    ConditionFileBrowser& b = opened(BrowserMode::Load);
    b.pick(0);
    b.copy();  // cancelled
    // With no queued path the dialog returns nothing and the copy stops: one request is recorded
    // and no prompt is shown. The request offers the .tkd filter, starts at the source file and
    // asks the dialog itself to confirm an overwrite.
    ASSERT_EQ(fileDialogs.requests.size(), 1);
    EXPECT_EQ(fileDialogs.requests[0].title, QStringLiteral("コピー先ファイル名の指定"));
    EXPECT_EQ(fileDialogs.requests[0].filters[0].description, QStringLiteral("ＳＱＬ条件ファイル(*.tkd)"));
    EXPECT_EQ(fileDialogs.requests[0].filters[0].pattern, QStringLiteral("*.tkd"));
    EXPECT_EQ(fileDialogs.requests[0].currentPath, path(QStringLiteral("Monthly.tkd")));
    EXPECT_EQ(fileDialogs.requests[0].options, FileDialogOptions(FileDialogOption::OverwritePrompt));
    EXPECT_TRUE(prompter.shown.isEmpty());

    // Choosing the source as the target is refused before any prompt.
    fileDialogs.answers = {path(QStringLiteral("Monthly.tkd"))};
    b.copy();
    EXPECT_EQ(b.message(), QStringLiteral("コピー元とコピー先のファイル名が同じです"));

    // The copy asks with both full paths, writes identical bytes under the target name with its
    // letter case kept, and lists the folder again, which now holds two files.
    fileDialogs.answers = {path(QStringLiteral("Copy.tkd"))};
    b.copy();
    EXPECT_EQ(prompter.shown.back().text, path(QStringLiteral("Monthly.tkd")) + QStringLiteral("　を ") +
                                              path(QStringLiteral("Copy.tkd")) + QStringLiteral("にコピーしますか？"));
    EXPECT_EQ(fileBytes(path(QStringLiteral("Copy.tkd"))), fileBytes(path(QStringLiteral("Monthly.tkd"))));
    EXPECT_EQ(b.files().size(), 2);
}

TEST(MakeFolder, AsksAndMakesTheFolderWhereTheListStands) {
    QTemporaryDir parent;
    ASSERT_TRUE(QDir(parent.path()).mkdir(QStringLiteral("既存")));
    // The cases run in order over one parent folder, each with a fresh state whose WorkFolder
    // starts as /前. A blank name is refused and WorkFolder is left alone. For any other name,
    // WorkFolder moves to the parent with a trailing slash whatever the answer. A No returns an
    // empty message rather than nullopt, and an existing name fails to be made. Only a folder
    // actually made returns nullopt and moves WorkFolder into it, without a slash.
    const struct {
        const char* name;
        PromptAnswer answer;
        std::optional<QString> message;
        QString workFolder;
    } cases[] = {
        {"  ", PromptAnswer::Yes, QStringLiteral("フォルダ名を指定してください"), QStringLiteral("/前")},
        {"新規", PromptAnswer::No, QString(), parent.path() + QLatin1Char('/')},
        {"既存", PromptAnswer::Yes, QStringLiteral("フォルダの作成に失敗しました"), parent.path() + QLatin1Char('/')},
        {"新規", PromptAnswer::Yes, std::nullopt, parent.filePath(QStringLiteral("新規"))},
    };
    for (const auto& c : cases) {
        app::AppState state;
        state.WorkFolder = QStringLiteral("/前");
        ScriptedPrompter prompter;
        prompter.answers = {c.answer};
        EXPECT_EQ(makeFolder(parent.path(), QString::fromUtf8(c.name), state, prompter), c.message) << c.name;
        EXPECT_EQ(state.WorkFolder, c.workFolder) << c.name;
    }
    // The last case made the folder. The earlier No case cannot have made it, or that last Yes
    // would have failed like the existing-folder case.
    EXPECT_TRUE(QFileInfo(parent.filePath(QStringLiteral("新規"))).isDir());
}

TEST(FolderLists, TheFolderListShowsTheParentsThenTheSubFoldersByName) {
    QTemporaryDir parent;
    const QDir dir(parent.path());
    for (const char* name : {"b", "a", ".hidden"}) ASSERT_TRUE(dir.mkdir(QString::fromUtf8(name)));
    // Entries run from the root through each ancestor to the folder itself, then list its
    // subfolders by name. For /tmp/x that is / at depth 0, /tmp at 1 and /tmp/x at 2, then
    // /tmp/x/a and /tmp/x/b at 3: five entries for two path parts. The hidden folder is left out.
    // The last field is true on the path entries and false on the subfolders.
    const QList<FolderEntry> entries = folderEntries(parent.path() + QLatin1Char('/'));
    const QStringList parts = parent.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), parts.size() + 3);
    EXPECT_EQ(entries[0], (FolderEntry{QStringLiteral("/"), QStringLiteral("/"), 0, true}));
    EXPECT_EQ(entries[parts.size()], (FolderEntry{parent.path(), parts.back(), static_cast<int>(parts.size()), true}));
    const int depth = static_cast<int>(parts.size()) + 1;
    EXPECT_EQ(entries[parts.size() + 1], (FolderEntry{parent.filePath(QStringLiteral("a")), QStringLiteral("a"), depth, false}));
    EXPECT_EQ(entries[parts.size() + 2], (FolderEntry{parent.filePath(QStringLiteral("b")), QStringLiteral("b"), depth, false}));
}

TEST(FolderLists, TheDrivesStartAtHomeAndAFolderLiesOnTheLongestRootHoldingIt) {
    // Home comes first with its trailing slash dropped, followed by the root, which appears only
    // once.
    const QList<QString> roots = driveRoots(QStringLiteral("/home/user/"));
    ASSERT_GE(roots.size(), 2);
    EXPECT_EQ(roots[0], QStringLiteral("/home/user"));
    EXPECT_EQ(roots[1], QStringLiteral("/"));
    EXPECT_EQ(roots.count(QStringLiteral("/")), 1);

    const QList<QString> some{QStringLiteral("/home/user"), QStringLiteral("/"), QStringLiteral("/media/usb")};
    // driveOf picks the longest root that holds the path by whole components. /home/username
    // shares text with /home/user but not a component, so it falls to /. A root equal to the path
    // is its own drive.
    EXPECT_EQ(driveOf(QStringLiteral("/home/user/条件/"), some), QStringLiteral("/home/user"));
    EXPECT_EQ(driveOf(QStringLiteral("/home/username"), some), QStringLiteral("/"));
    EXPECT_EQ(driveOf(QStringLiteral("/media/usb"), some), QStringLiteral("/media/usb"));
}

}  // namespace
}  // namespace tolvik::condfile
