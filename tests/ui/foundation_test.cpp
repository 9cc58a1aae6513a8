/*
 * Checks the shared widget helpers that every form in the program uses. These cover focus
 * colouring, key hooks, typed-key filters, window placement, accessible names, Enter handling, the
 * message-box prompter's Japanese texts, the elided status line, the busy cursor, the version text
 * and the set-up of Qt's file dialog. The Window fixture gives a shown, active top-level window
 * with two line edits and a list, so that focus-driven behaviour runs through real focus changes.
 * The other tests build their own widgets. The checks read what a user or screen reader meets:
 * pixels from a grab, accessible names and descriptions, tool tips, the override cursor and the
 * dialog's properties.
 */
#include "modal_driver.h"

#include "app/version.h"
#include "support/qt_printers.h"
#include "ui/elided_label.h"
#include "ui/focus_colouring.h"
#include "ui/form_conventions.h"
#include "ui/hourglass.h"
#include "ui/key_hooks.h"
#include "ui/message_box_prompter.h"
#include "ui/qt_file_dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;
using namespace tolvik::ui;
using tolvik::test::onNextModal;

// What a screen reader says for the control: its accessible name.
QString spoken(QWidget* control) { return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name); }

// A shown top-level window with two line edits and a list, the first box holding text.
class Window : public testing::Test {
protected:
    // The window must be active before any test runs, because focus changes and key clicks go only
    // to the active window.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(QStringLiteral("受注.csv"), &window);
        second = new QLineEdit(&window);
        list = new QListWidget(&window);
        list->addItem(QStringLiteral("得意先ID"));
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(list);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Processing events after setFocus lets focus-in and focus-out handlers run, such as colouring
    // and selecting, before the test looks at the result.
    void focus(QWidget* control) {
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // The colour inside the control's border, where nothing but background is drawn.
    static QColor background(QWidget* control) {
        // A point 4 pixels inside the right edge at half height, for example (196, 10) on a 200 by
        // 20 box, lies inside the border and away from any text.
        return control->grab().toImage().pixelColor(control->width() - 4, control->height() / 2);
    }

    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QListWidget* list = nullptr;
};

// Moving the cursor to position 0 drops the selection, so leaving and coming back shows that the
// focus itself selects the whole text again.
TEST_F(Window, AFocusedControlIsYellowWithItsWholeTextSelectedAndWhiteAfterwards) {
    installFocusColouring({first, second, list});
    focus(first);
    first->setCursorPosition(0);
    focus(second);
    focus(first);
    EXPECT_EQ(first->selectedText(), QStringLiteral("受注.csv"));
    EXPECT_EQ(background(first), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(background(second), QColor(0xFF, 0xFF, 0xFF));

    // The list gets the same yellow, and the box it left goes back to white.
    focus(list);
    EXPECT_EQ(background(list), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(background(first), QColor(0xFF, 0xFF, 0xFF));
}

// Each typed character runs the other-key hook and is still typed, so "ab" counts 2 and the box
// holds "ab". Return runs the Enter hook, which moves the focus, and adds nothing to the text.
TEST_F(Window, EnterIsSwallowedAndRunsTheHookOtherKeysAreTypedAfterTheirHook) {
    int enters = 0;
    int others = 0;
    onEnterKey(first, [&] { ++enters; second->setFocus(); });
    onOtherKey(first, [&] { ++others; });
    focus(first);
    first->clear();
    QTest::keyClicks(first, QStringLiteral("ab"));
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->text(), QStringLiteral("ab"));
    EXPECT_EQ(others, 2);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(second->hasFocus());
    // The keypad Enter goes to the second box, which has no hook, so the Enter count stays at 1.
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);  // no hook: the box keeps it
    EXPECT_EQ(enters, 1);
}

// With the cursor at 0, Delete would normally remove the first character. The unchanged text shows
// that the hook ran instead of the key.
TEST_F(Window, TheDeleteKeyHookReplacesTheKeysOwnEffect) {
    int deletes = 0;
    onDeleteKey(first, [&] { ++deletes; });
    focus(first);
    first->setCursorPosition(0);
    QTest::keyClick(first, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(first->text(), QStringLiteral("受注.csv"));
}

// One key press sent by hand, so the key code and the text it carries can differ, as with a
// full-width digit.
struct TypedCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;      // what the keyboard types
    QString expected;  // the box's text after typing into "12"
};

TEST_F(Window, ADigitsOnlyBoxTakesDigitsBackspaceAndTabAndNothingElse) {
    const TypedCase cases[] = {
        {Qt::Key_3, Qt::NoModifier, QStringLiteral("3"), QStringLiteral("123")},
        {Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), QStringLiteral("12")},
        {Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"), QStringLiteral("12")},
        {Qt::Key_unknown, Qt::NoModifier, QStringLiteral("３"), QStringLiteral("12")},
        {Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)), QStringLiteral("12")},
        {Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)), QStringLiteral("1")},
    };
    // Mode 0 keeps ASCII digits and Backspace. The full-width "３", Ctrl+V and letters are all
    // refused.
    filterTypedKeys(second, 0);
    // The clipboard holds digits, so a paste that got through would change the text.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    for (const TypedCase& c : cases) {
        second->setText(QStringLiteral("12"));
        focus(second);
        // Puts the cursor at the end without selecting, so a digit is appended and Backspace
        // removes the last character: "12" becomes "123" or "1".
        second->end(false);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(second, &press);
        EXPECT_EQ(second->text(), c.expected) << c.text.toStdString();
    }
}

// With mode 4, "ab1-" becomes "AB1": letters are typed upper-case, the digit is kept and the minus
// sign is dropped.
TEST_F(Window, AFilterThatChangesTheCharacterTypesTheChangedOne) {
    filterTypedKeys(second, 4);
    focus(second);
    second->clear();
    QTest::keyClicks(second, QStringLiteral("ab1-"));
    EXPECT_EQ(second->text(), QStringLiteral("AB1"));
}

// The position is the screen's left and top plus half the space left over. For a window larger
// than the screen that space is negative: 200 wider and 100 taller places it 100 left of and 50
// above the screen's corner.
TEST(FormConventions, CentresTheWindowOverTheWholeScreenEvenWhenLargerThanIt) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget small;
    small.resize(200, 100);
    Frm_Center(small);
    EXPECT_EQ(small.pos(), QPoint(screen.left() + (screen.width() - 200) / 2, screen.top() + (screen.height() - 100) / 2));

    QWidget large;
    large.resize(screen.width() + 200, screen.height() + 100);
    Frm_Center(large);
    EXPECT_EQ(large.pos(), QPoint(screen.left() - 100, screen.top() - 50));
}

// In Qt, changing window flags hides a shown widget, so the check that it is still visible shows
// that it was shown again.
TEST(FormConventions, KeepsAWindowOnTopWithoutHidingIt) {
    QWidget window;
    window.show();
    Frm_TopMost(window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
}

// The box is named by its buddy label's caption without the trailing "：", buttons and check boxes
// by their own caption, and a name set beforehand is kept.
TEST(FormConventions, ControlsAreNamedByTheirCaptionOrTheirLabelsCaption) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("ＭＤＢ名指定"));
    auto* label = new QLabel(QStringLiteral("ＭＤＢ名："), &window);
    auto* box = new QLineEdit(&window);
    label->setBuddy(box);
    auto* button = new QPushButton(QStringLiteral("読　込"), &window);
    auto* check = new QCheckBox(QStringLiteral("ヘッダ作成"), &window);
    auto* named = new QPushButton(QStringLiteral("..."), &window);
    named->setAccessibleName(QStringLiteral("ＭＤＢを選ぶ"));
    prepareForm(&window);
    EXPECT_EQ(box->accessibleName(), QStringLiteral("ＭＤＢ名"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("読　込"));
    EXPECT_EQ(check->accessibleName(), QStringLiteral("ヘッダ作成"));
    EXPECT_EQ(named->accessibleName(), QStringLiteral("ＭＤＢを選ぶ"));
    EXPECT_TRUE(button->property("form").toBool());
    // A window is read by the title it has when it is read, also one set after preparing.
    EXPECT_EQ(spoken(&window), QStringLiteral("ＭＤＢ名指定"));
    window.setWindowTitle(QStringLiteral("条件ファイル保存"));
    EXPECT_EQ(spoken(&window), QStringLiteral("条件ファイル保存"));
}

// Enter in the box only moves the focus to the button, with no click. Return and keypad Enter on
// the focused button each click it, so the count is 2.
TEST(FormConventions, EnterPressesAFocusedButtonWhileAnEnterChainOnlyMovesTheFocusToIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("実　行"), &window);
    layout->addWidget(box);
    layout->addWidget(button);
    prepareForm(&window);
    onEnterKey(box, [button] { button->setFocus(); });
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(clicks, 0);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter);
    EXPECT_EQ(clicks, 2);
}

// Qt's own texts are Japanese whatever the machine's locale, as the program's users read them.
TEST(FormConventions, TheExitQuestionAnswersInJapanese) {
    // Skipped when Qt's Japanese translation file is missing, since the button texts come from it.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "Qt's Japanese translation is not installed (Debian package qt6-translations-l10n)";
    QStringList buttons;
    QString title;
    // Records the message box's title and button texts, then answers No, so show() can return
    // without a user.
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (const QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            buttons << box->button(which)->text();
        box->button(QMessageBox::No)->click();
    });
    MessageBoxPrompter boxes;
    Prompter& prompter = boxes;
    EXPECT_EQ(prompter.show(QStringLiteral("終了時に内容を保存しますか？"), PromptButtons::YesNoCancel, PromptIcon::None),
              PromptAnswer::No);
    // With their access keys, as Japanese desktops show them: はい(Y), いいえ(N).
    EXPECT_EQ(buttons, QStringList({QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"), QStringLiteral("キャンセル")}));
    // The message box's title is the program's name, not the question.
    EXPECT_EQ(title, QStringLiteral("Tolvik for ACCESS"));
}

// A label that shows a value is read by its value; its caption is the description.
TEST(FormConventions, TheStatusLineShowsALongMessageCutAndGivesItWhole) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new ElidedLabel(&window);
    line->setAccessibleDescription(QStringLiteral("メッセージ"));
    layout->addWidget(line);
    window.setFixedWidth(200);
    const QString message = QStringLiteral("条件ファイルの項目のうち、テーブルにないものは読み込みませんでした: 得意先名, 担当者名, 出荷日");
    line->setText(message);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.width(), 200) << "a long message does not widen the window";
    // A screen reader gets the whole message as the name, and the caption "メッセージ" as the
    // description.
    EXPECT_EQ(spoken(line), message);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Description), QStringLiteral("メッセージ"));

    // A tool-tip event at the label's centre shows the whole, uncut message.
    QHelpEvent help(QEvent::ToolTip, line->rect().center(), line->mapToGlobal(line->rect().center()));
    QApplication::sendEvent(line, &help);
    EXPECT_EQ(QToolTip::text(), message);
    // Hiding the tip keeps it from staying on into later tests.
    QToolTip::hideText();
}

// The busy cursor is set while the Hourglass object lives and is removed when it is destroyed at
// the end of its scope.
TEST(FormConventions, TheHourglassLastsAsLongAsItsScope) {
    {
        Hourglass busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormConventions, TheVersionTextHasMajorAndMinor) {
    // Ver_Text shows major and minor only, and fullVersionText adds the patch number.
    EXPECT_EQ(app::Ver_Text(), QStringLiteral("Ver.%1.%2").arg(app::kVersionMajor).arg(app::kVersionMinor));
    EXPECT_EQ(app::fullVersionText(), QStringLiteral("%1.%2.%3").arg(app::kVersionMajor).arg(app::kVersionMinor).arg(app::kVersionPatch));
}

// Qt's own dialog is used instead of the native one, so its settings can be read back without
// opening a system window.
TEST(QtFileDialog, OpensAnExistingFileWithTheFirstFilterChosenWhereThePathPoints) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const FileDialogRequest request{
        QStringLiteral("Ａｃｃｅｓｓ（ＭＤＢ）の指定"),
        {{QStringLiteral("Access MDB(*.mdb)"), QStringLiteral("*.mdb")},
         {QStringLiteral("Access MDB(*.mde)"), QStringLiteral("*.mde")}},
        QDir::tempPath() + QStringLiteral("/販売.mdb"),
        FileDialogOption::FileMustExist};
    configureFileDialog(dialog, request, QStringLiteral("/opt/tolvik"));
    EXPECT_EQ(dialog.windowTitle(), request.title);
    // Each filter is shown as its description followed by its pattern in parentheses.
    EXPECT_EQ(dialog.nameFilters(),
              QStringList({QStringLiteral("Access MDB(*.mdb) (*.mdb)"), QStringLiteral("Access MDB(*.mde) (*.mde)")}));
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Access MDB(*.mdb)"));  // as the user sees it
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    // The dialog opens in the folder of the requested path and preselects the file's name, even
    // when that file does not exist.
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)).fileName(), QStringLiteral("販売.mdb"));
}

TEST(QtFileDialog, AskingBeforeOverwritingChoosesAFileToWriteThatNeedNotExist) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const FileDialogRequest request{
        QStringLiteral("ＣＳＶファイル名の指定"),
        {{QStringLiteral("ＣＳＶファイル(*.csv)"), QStringLiteral("csv")},
         {QStringLiteral("全てのファイル(*.*)"), QStringLiteral("*.*")}},
        QString(),
        FileDialogOption::OverwritePrompt};
    // The pattern "csv", given without "*.", comes out as "(*.csv)". With no path in the request,
    // the dialog opens in the folder passed as the third argument.
    configureFileDialog(dialog, request, QDir::tempPath());
    EXPECT_EQ(dialog.nameFilters().value(0), QStringLiteral("ＣＳＶファイル(*.csv) (*.csv)"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    // An overwrite prompt makes the dialog a save dialog. It accepts any file name and still asks
    // before replacing an existing file.
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(QDir::tempPath()).absolutePath());
}

}  // namespace
