// One event filter per control holds the key hooks a window gave it.

#include "ui/key_hooks.h"

#include "common/text_utils.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <optional>

namespace tolvik::ui {

namespace {

class KeyHooks final : public QObject {
public:
    using QObject::QObject;

    std::function<void()> enter;
    std::function<void()> otherKey;
    std::function<void()> deleteKey;
    std::optional<int> filterMode;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || replaying_) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!enter) return false;
            enter();
            return true;
        }
        if (key->key() == Qt::Key_Delete && deleteKey) {
            deleteKey();
            return true;
        }
        if (key->text().isEmpty()) return false;
        if (otherKey) otherKey();
        return filterMode && filtered(watched, *key);
    }

private:
    // Whether the key was taken away from the control: dropped, or replaced by the character
    // the filter turned it into.
    bool filtered(QObject* watched, const QKeyEvent& key) {
        const QString text = key.text();
        const int code = text.size() == 1 ? text.front().unicode() : -1;
        const int kept = code < 0 ? 0 : Str_KeyFilter(code, *filterMode);
        if (kept == code) return false;
        if (kept != 0) {
            QKeyEvent replaced(QEvent::KeyPress, key.key(), key.modifiers(), QString(QChar(kept)));
            replaying_ = true;
            QCoreApplication::sendEvent(watched, &replaced);
            replaying_ = false;
        }
        return true;
    }

    bool replaying_ = false;
};

const QString kHooksName = QStringLiteral("tolvikKeyHooks");

// The control's hooks, made on first use; found again by their name.
KeyHooks* hooksOf(QWidget* control) {
    if (auto* hooks = control->findChild<QObject*>(kHooksName, Qt::FindDirectChildrenOnly))
        return static_cast<KeyHooks*>(hooks);
    auto* hooks = new KeyHooks(control);
    hooks->setObjectName(kHooksName);
    control->installEventFilter(hooks);
    return hooks;
}

}  // namespace

void onEnterKey(QWidget* control, std::function<void()> action) { hooksOf(control)->enter = std::move(action); }

void onOtherKey(QWidget* control, std::function<void()> action) {
    hooksOf(control)->otherKey = std::move(action);
}

void onDeleteKey(QWidget* control, std::function<void()> action) {
    hooksOf(control)->deleteKey = std::move(action);
}

void filterTypedKeys(QWidget* control, int mode) {
    hooksOf(control)->filterMode = mode;
    // Text composed by an input method arrives without a key press; the box takes none.
    control->setAttribute(Qt::WA_InputMethodEnabled, false);
}

}  // namespace tolvik::ui
