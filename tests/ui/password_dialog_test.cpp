// The password of a protected database: asked for by a small dialog when opening fails with
// 3031, asked again after a wrong one, and given up with キャンセル.
#include "ui/database_selection_dialog.h"
#include "ui/message_box_prompter.h"
#include "ui/password_dialog.h"

#include "modal_driver.h"
#include "window_fixture.h"

#include "app/connection.h"
#include "mdb/database.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace tolvik;
using namespace tolvik::ui;

// The fixture's password: tests hold it; nothing the program writes or shows may.
const QString kPassword = QStringLiteral("合言葉 Open");

class PasswordTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // Builds a one-table database with a single row, protects it with kPassword and writes it
        // to the path the tests open; a failed write stops the test in SetUp, before any dialog is
        // shown.
        mkmdb::Database db;
        db.addTable("受注", {{"受注ID", mkmdb::dbLong}}).addRow({1});
        db.setPassword(kPassword.toStdString());
        ASSERT_TRUE(db.write(protectedDatabase().toStdString()).ok());
    }

    QString protectedDatabase() const { return file("保護.mdb"); }

    // "実行" of the selection dialog on the protected database.
    void connect() {
        // Each call makes a new selection dialog, replacing any earlier one held by `dialog`.
        dialog = std::make_unique<DatabaseSelectionDialog>(context);
        showAndActivate(dialog.get());
        named<QLineEdit>(dialog.get(), QStringLiteral("txtDbname"))->setText(protectedDatabase());
        named<QLineEdit>(dialog.get(), QStringLiteral("txtCsvname"))->setText(file("out.csv"));
        // The tests read dialog->result() right after this click, so the click has to carry out
        // the whole attempt, including every scripted password answer, before it returns.
        named<QPushButton>(dialog.get(), QStringLiteral("cmdGo"))->click();
    }

    // Nothing shown to the user holds the password.
    void expectPasswordNowhereShown() {
        // Checks every box the prompter recorded, whatever the test did before.
        for (const auto& box : prompter.shown) EXPECT_FALSE(box.text.contains(kPassword)) << box.text.toStdString();
    }

    std::unique_ptr<DatabaseSelectionDialog> dialog;
};

TEST_F(PasswordTest, TheRightPasswordConnectsAndIsKeptForTheOpenDatabaseOnly) {
    // One scripted answer, the right one: exactly one ask, not marked `again`, and no box shown.
    prompter.passwords = {kPassword};
    connect();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(prompter.passwordsAsked.size(), 1);
    EXPECT_EQ(prompter.passwordsAsked[0].database, protectedDatabase());
    EXPECT_FALSE(prompter.passwordsAsked[0].again);
    EXPECT_TRUE(prompter.shown.isEmpty());
    ASSERT_NE(state.Database, nullptr);

    // Opened again as start-up does after the dialog: without asking.
    EXPECT_EQ(app::MDB_OpenAsking(state, prompter), 0);
    EXPECT_EQ(prompter.passwordsAsked.size(), 1);
    EXPECT_EQ(state.DbPassword.text(), kPassword);
    // Closing the connection drops the kept password as well.
    app::MDB_Close(state, prompter);
    EXPECT_TRUE(state.DbPassword.isEmpty());
}

TEST_F(PasswordTest, AWrongPasswordIsSaidAndAskedAgain) {
    // The first answer differs from kPassword only in the case of one letter, and the second is
    // empty; each refusal asks again with `again` set, and the third answer connects.
    prompter.passwords = {QStringLiteral("合言葉 open"), QString(), kPassword};
    connect();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(prompter.passwordsAsked.size(), 3);
    EXPECT_FALSE(prompter.passwordsAsked[0].again);
    EXPECT_TRUE(prompter.passwordsAsked[1].again);
    EXPECT_TRUE(prompter.passwordsAsked[2].again);
    EXPECT_EQ(state.Connected, 1);
    expectPasswordNowhereShown();
}

TEST_F(PasswordTest, CancelEndsWithTheRefusalAsBefore) {
    // std::nullopt is the scripted cancel: after one wrong answer the second ask is cancelled, so
    // two asks in all.
    prompter.passwords = {QStringLiteral("wrong"), std::nullopt};
    connect();
    // A refused connection leaves the selection dialog open, with its status label set.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(prompter.passwordsAsked.size(), 2);
    EXPECT_EQ(named<QLabel>(dialog.get(), QStringLiteral("lblMsg"))->text(), QStringLiteral("ＤＢ接続に失敗しました"));
    ASSERT_EQ(prompter.shown.size(), 1);
    // A state with no password meets the same 3031 refusal, and its message is what the single box
    // is expected to end with, after the fixed text and a "\r".
    app::AppState fresh;
    fresh.DbName = protectedDatabase();
    Error refusal;
    ASSERT_EQ(app::MDB_Open(fresh, &refusal), 3031);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("ＤＢ接続に失敗しました\r") + refusal.message);
    EXPECT_EQ(state.Database, nullptr);
    EXPECT_TRUE(state.DbPassword.isEmpty());
    expectPasswordNowhereShown();
}

TEST_F(PasswordTest, ADatabaseWithoutPasswordIsNeverAskedFor) {
    // This first connect() uses the protected database with no scripted answers; clearing
    // passwordsAsked afterwards means only the second attempt, on the unprotected database(), is
    // counted.
    connect();
    prompter.passwordsAsked.clear();
    // The old dialog is destroyed before the new one is made, so the two never show at once.
    dialog.reset();
    dialog = std::make_unique<DatabaseSelectionDialog>(context);
    showAndActivate(dialog.get());
    named<QLineEdit>(dialog.get(), QStringLiteral("txtDbname"))->setText(database());
    named<QLineEdit>(dialog.get(), QStringLiteral("txtCsvname"))->setText(file("out.csv"));
    named<QPushButton>(dialog.get(), QStringLiteral("cmdGo"))->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.passwordsAsked.isEmpty());
    EXPECT_TRUE(state.DbPassword.isEmpty());
}

// The dialog itself, as the program shows it: a masked entry, "OK" and "キャンセル".
TEST_F(PasswordTest, TheDialogMasksTheEntryAndSaysWhenThePasswordWasWrong) {
    // `false` is the first ask: the message label stays empty.
    PasswordDialog first(protectedDatabase(), false);
    EXPECT_EQ(first.windowTitle(), QStringLiteral("パスワード入力"));
    auto* entry = named<QLineEdit>(&first, QStringLiteral("txtPassword"));
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(entry->accessibleName(), QStringLiteral("パスワード"));
    EXPECT_EQ(named<QPushButton>(&first, QStringLiteral("cmdOk"))->text(), QStringLiteral("OK"));
    EXPECT_EQ(named<QPushButton>(&first, QStringLiteral("cmdCancel"))->accessibleName(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(named<QLabel>(&first, QStringLiteral("lblDatabase"))->text().contains(QStringLiteral("保護.mdb")));
    EXPECT_TRUE(named<QLabel>(&first, QStringLiteral("lblMsg"))->text().isEmpty());

    // `true` is the ask after a wrong password, which fills the message label.
    PasswordDialog again(protectedDatabase(), true);
    EXPECT_EQ(named<QLabel>(&again, QStringLiteral("lblMsg"))->text(),
              QStringLiteral("パスワードが違います。もう一度入力してください"));
}

// The program's own boxes, as the desktop shows them: a wrong password is asked for again.
TEST_F(PasswordTest, TheRealDialogsTakeAWrongPasswordThenTheRightOne) {
    // The program's own prompter, so each password dialog really opens and must be driven through
    // the modal watchers.
    MessageBoxPrompter boxes;
    // Makes a driver that types `typed` into the masked entry and presses OK; a missing entry ends
    // that driver with a failure.
    const auto typeAndConfirm = [](const QString& typed) {
        return [typed](QWidget* modal) {
            auto* entry = modal->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            ASSERT_NE(entry, nullptr);
            entry->insert(typed);
            modal->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        };
    };
    // The second watcher is only set once the first dialog has had its OK, so it waits for the
    // dialog opened by the retry instead of acting on the first one again.
    test::finishInNextModal([typeAndConfirm](QWidget* modal) {
        typeAndConfirm(QStringLiteral("nope"))(modal);
        test::finishInNextModal(typeAndConfirm(kPassword));
    });
    app::AppState opening;
    opening.DbName = protectedDatabase();
    EXPECT_EQ(app::MDB_OpenAsking(opening, boxes), 0);
    EXPECT_EQ(opening.DbPassword.text(), kPassword);

    // Cancel in the only dialog gives up: MDB_OpenAsking returns 3031 and no database is kept.
    test::finishInNextModal(
        [](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
    app::AppState cancelled;
    cancelled.DbName = protectedDatabase();
    EXPECT_EQ(app::MDB_OpenAsking(cancelled, boxes), 3031);
    EXPECT_EQ(cancelled.Database, nullptr);
}

}  // namespace
