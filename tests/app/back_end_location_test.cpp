/*
 * Tests offerToLocateBackEnd on a front-end database whose link names a back-end at a server path
 * that cannot be read, while the real back-end lies in another temporary folder. The first test
 * picks that file and expects the link to read again, with its folder kept in LinkFolders. The
 * second checks that a refusal, a cancelled dialog, or a failure that is not this link's own
 * changes nothing.
 */
#include "app/back_end_location.h"

#include "common/error_catalog.h"
#include "mdb/database.h"
#include "mkmdb.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_prompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;
using tolvik::test::ScriptedFileDialogs;
using tolvik::test::ScriptedPrompter;

// Reading through this path fails with kInvalidPath, the failure that the offer to locate the
// back-end responds to.
const QString kStored = QStringLiteral("\\\\server\\share\\販売BE.mdb");

// A front-end whose link names a back-end on a server; the back-end is in a folder of its own.
class LocateBackEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(front.isValid() && back.isValid());
        mkmdb::Database db;
        db.addLink({"売上", kStored.toStdString(), "売上", "", false});
        state.DbName = front.filePath(QStringLiteral("画面.mdb"));
        ASSERT_TRUE(db.write(state.DbName.toStdString()).ok());
        mkmdb::Database backEnd;
        backEnd.addTable("売上", {{"番号", mkmdb::dbLong}}).addRow({7});
        backEndPath = back.filePath(QStringLiteral("販売BE.mdb"));
        ASSERT_TRUE(backEnd.write(backEndPath.toStdString()).ok());
        // The front-end is opened only after both files have been written, so the link is read
        // through the real failure path.
        auto opened = mdb::Database::open(state.DbName);
        ASSERT_TRUE(opened.ok());
        state.Database = *opened;
    }

    // Reading the linked table's fields gives the error that is passed to the offer.
    Error failure() const { return state.Database->fields(QStringLiteral("売上")).error(); }

    QTemporaryDir front;
    QTemporaryDir back;
    QString backEndPath;
    app::AppState state;
    ScriptedPrompter prompter;
    ScriptedFileDialogs dialogs;
};

TEST_F(LocateBackEnd, TheFolderChosenServesTheLinkAndIsKept) {
    const Error missing = failure();
    ASSERT_EQ(missing.number, kInvalidPath);
    dialogs.answers = {backEndPath};
    // One Yes/No question naming the stored path must come first, and then one file dialog that
    // requires an existing file.
    ASSERT_TRUE(app::offerToLocateBackEnd(state, prompter, dialogs, missing));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown[0].text.contains(kStored)) << prompter.shown[0].text.toStdString();
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::YesNo);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_TRUE(dialogs.requests[0].options.testFlag(FileDialogOption::FileMustExist));
    // The folder of the chosen file is kept, not the file's own path.
    EXPECT_EQ(state.LinkFolders, QStringList{back.path()});
    const auto fields = state.Database->fields(QStringLiteral("売上"));
    ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
    EXPECT_EQ(fields->front().name, QStringLiteral("番号"));
}

// The cases share one fixture. Because a failed offer changes nothing, each case starts from the
// same state. The two cases whose failure is not this link's own script no answer to the question.
TEST_F(LocateBackEnd, NothingChangesWhenTheUserDeclinesOrCancelsOrTheFailureIsAnother) {
    struct Case {
        const char* name;
        QList<PromptAnswer> answers;
        QList<QString> chosen;
        Error failure;
    } cases[] = {
        {"declined", {PromptAnswer::No}, {}, failure()},
        {"dialog cancelled", {PromptAnswer::Yes}, {}, failure()},
        {"another failure", {}, {backEndPath}, noSuchObject(QStringLiteral("売上"))},
        {"another path", {}, {backEndPath}, invalidPath(QStringLiteral("/elsewhere.mdb"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.answers = c.answers;
        dialogs.answers = c.chosen;
        EXPECT_FALSE(app::offerToLocateBackEnd(state, prompter, dialogs, c.failure));
        EXPECT_TRUE(state.LinkFolders.isEmpty());
        EXPECT_FALSE(state.Database->fields(QStringLiteral("売上")).ok());
    }
}

}  // namespace
