// Qt message boxes behind the Prompter seam.

#include "ui/message_box_prompter.h"

#include "ui/password_dialog.h"

#include <QApplication>
#include <QMessageBox>

namespace tolvik::ui {

namespace {

// Maps each button set to its Qt buttons. The return after the switch gives a plain Ok box for any
// value the switch does not list.
QMessageBox::StandardButtons standardButtons(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::Ok: return QMessageBox::Ok;
        case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::None: return QMessageBox::NoIcon;
        case PromptIcon::Information: return QMessageBox::Information;
        case PromptIcon::Exclamation: return QMessageBox::Warning;
        case PromptIcon::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Takes the button that exec() reports. Yes, No and Cancel map one to one, and every other value,
// Ok among them, answers Ok.
PromptAnswer answerOf(int button) {
    switch (button) {
        case QMessageBox::Yes: return PromptAnswer::Yes;
        case QMessageBox::No: return PromptAnswer::No;
        case QMessageBox::Cancel: return PromptAnswer::Cancel;
        default: return PromptAnswer::Ok;
    }
}

}  // namespace

// Takes the open modal dialog first, so a box raised while a dialog is up sits over that dialog
// and not behind it. Otherwise it takes the active window, which Qt gives as null when none is
// active.
QWidget* activeOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

std::unique_ptr<QMessageBox> promptBox(const QString& text, PromptButtons buttons, PromptIcon icon, const QString& title,
                                       QWidget* owner) {
    // Messages break their lines with a carriage return alone, which a Qt label does not.
    QString shown = text;
    // "\r\n" is replaced first so that a pair becomes one line break, not two; a lone '\r' is
    // replaced after. For example, "a\r\nb\rc" becomes "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return std::make_unique<QMessageBox>(boxIcon(icon), title, shown, standardButtons(buttons), owner);
}

PromptAnswer MessageBoxPrompter::show(const QString& text, PromptButtons buttons, PromptIcon icon,
                                      const QString& title) {
    // exec() keeps the box modal until it is answered, and the unique_ptr deletes the box once its
    // answer is read.
    return answerOf(promptBox(text, buttons, icon, title, activeOwner())->exec());
}

// Uses the same owner rule as show(), so the dialog opens over any dialog already up.
std::optional<Password> MessageBoxPrompter::askPassword(const QString& database, bool again) {
    return askDatabasePassword(database, again, activeOwner());
}

}  // namespace tolvik::ui
