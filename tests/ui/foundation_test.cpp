#include "app/version.h"
#include "support/qt_printers.h"
#include "ui/focus_colouring.h"
#include "ui/form_conventions.h"
#include "ui/hourglass.h"
#include "ui/key_hooks.h"
#include "ui/qt_file_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;
using namespace tolvik::ui;

// A shown top-level window with two line edits and a list, the first box holding text.
class Window : public testing::Test {
protected:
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

    void focus(QWidget* control) {
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // The colour inside the control's border, where nothing but background is drawn.
    static QColor background(QWidget* control) {
        return control->grab().toImage().pixelColor(control->width() - 4, control->height() / 2);
    }

    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(Window, AFocusedControlIsYellowWithItsWholeTextSelectedAndWhiteAfterwards) {
    installFocusColouring({first, second, list});
    focus(first);
    first->setCursorPosition(0);
    focus(second);
    focus(first);
    EXPECT_EQ(first->selectedText(), QStringLiteral("受注.csv"));
    EXPECT_EQ(background(first), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(background(second), QColor(0xFF, 0xFF, 0xFF));

    focus(list);
    EXPECT_EQ(background(list), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(background(first), QColor(0xFF, 0xFF, 0xFF));
}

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
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);  // no hook: the box keeps it
    EXPECT_EQ(enters, 1);
}

TEST_F(Window, TheDeleteKeyHookReplacesTheKeysOwnEffect) {
    int deletes = 0;
    onDeleteKey(first, [&] { ++deletes; });
    focus(first);
    first->setCursorPosition(0);
    QTest::keyClick(first, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(first->text(), QStringLiteral("受注.csv"));
}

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
    filterTypedKeys(second, 0);
    QApplication::clipboard()->setText(QStringLiteral("99"));
    for (const TypedCase& c : cases) {
        second->setText(QStringLiteral("12"));
        focus(second);
        second->end(false);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(second, &press);
        EXPECT_EQ(second->text(), c.expected) << c.text.toStdString();
    }
}

TEST_F(Window, AFilterThatChangesTheCharacterTypesTheChangedOne) {
    filterTypedKeys(second, 4);
    focus(second);
    second->clear();
    QTest::keyClicks(second, QStringLiteral("ab1-"));
    EXPECT_EQ(second->text(), QStringLiteral("AB1"));
}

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

TEST(FormConventions, KeepsAWindowOnTopWithoutHidingIt) {
    QWidget window;
    window.show();
    Frm_TopMost(window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
}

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
    EXPECT_EQ(window.accessibleName(), QStringLiteral("ＭＤＢ名指定"));
    EXPECT_TRUE(button->property("form").toBool());
}

TEST(FormConventions, TheHourglassLastsAsLongAsItsScope) {
    {
        Hourglass busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormConventions, TheVersionTextHasMajorAndMinor) {
    EXPECT_EQ(Ver_Text(), QStringLiteral("Ver.%1.%2").arg(kVersionMajor).arg(kVersionMinor));
    EXPECT_EQ(fullVersionText(), QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionPatch));
}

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
    EXPECT_EQ(dialog.nameFilters(),
              QStringList({QStringLiteral("Access MDB(*.mdb) (*.mdb)"), QStringLiteral("Access MDB(*.mde) (*.mde)")}));
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Access MDB(*.mdb)"));  // as the user sees it
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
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
    configureFileDialog(dialog, request, QDir::tempPath());
    EXPECT_EQ(dialog.nameFilters().value(0), QStringLiteral("ＣＳＶファイル(*.csv) (*.csv)"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(QDir::tempPath()).absolutePath());
}

}  // namespace
