// One event filter gives every listed control its focus colouring.

#include "ui/focus_colouring.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace tolvik::ui {

namespace {

class FocusColouring final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // A click that gives the focus places the cursor after this event; selecting once
            // the click is done keeps the whole text selected, as a keyboard entry does.
            auto* control = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, control, [control] {
                if (control->hasFocus()) Ctl_GotFocus(control);
            });
        }
        return false;
    }
};

}  // namespace

void installFocusColouring(const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        control->setProperty("focusColouring", true);
        // Style sheet rules that select on a property are matched when a control is polished.
        control->style()->unpolish(control);
        control->style()->polish(control);
        control->installEventFilter(new FocusColouring(control));
    }
}

void Ctl_GotFocus(QWidget* control) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
        combo->lineEdit()->selectAll();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        text->selectAll();
    }
}

}  // namespace tolvik::ui
