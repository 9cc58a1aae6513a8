// Preparing, centring and raising the program's windows.

#include "ui/form_conventions.h"

#include "ui/key_hooks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace tolvik::ui {

namespace {

// A caption as a screen reader should say it: without the mnemonic marker and the colon
// that ends a label.
QString spokenCaption(QString caption) {
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QStringLiteral("：")) || caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.trimmed();
}

void nameIfUnnamed(QWidget* control, const QString& name) {
    if (control->accessibleName().isEmpty() && !name.isEmpty()) control->setAccessibleName(name);
}

}  // namespace

void prepareForm(QWidget* window) {
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        control->setProperty("form", true);
        control->setProperty("formName", window->objectName());
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            nameIfUnnamed(button, spokenCaption(button->text()));
            // Users come from desktops where Enter presses the focused button, as Space does.
            if (auto* push = qobject_cast<QPushButton*>(button)) onEnterKey(push, [push] { push->click(); });
        } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            nameIfUnnamed(frame, spokenCaption(frame->title()));
        } else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy()) {
            nameIfUnnamed(label->buddy(), spokenCaption(label->text()));
        }
    }
}

void Frm_Center(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect whole = screen->geometry();
    const QSize size = window.frameGeometry().size();
    window.move(whole.left() + (whole.width() - size.width()) / 2,
                whole.top() + (whole.height() - size.height()) / 2);
}

void Frm_TopMost(QWidget& window) {
    const bool shown = window.isVisible();
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    // Changing a window's flags hides it; a shown window is shown again where it was.
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown) window.show();
}

}  // namespace tolvik::ui
