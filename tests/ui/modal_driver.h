// Acts on the next modal dialog once its event loop runs, as a user would click in it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tolvik::test {

// What the watchers of the running test wait under. It goes when the test ends, and with it
// every watcher still waiting, so that none acts on a window of a later test.
inline std::unique_ptr<QObject>& watcherScope() {
    static std::unique_ptr<QObject> scope;
    if (!scope) scope = std::make_unique<QObject>();
    return scope;
}

class ModalWatchersEndWithTheirTest final : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo&) override { watcherScope().reset(); }
};

// Runs `act` on the next modal window that opens; gives up after about two seconds.
inline void onNextModal(std::function<void(QWidget*)> act, int triesLeft = 200) {
    QTimer::singleShot(10, watcherScope().get(), [act = std::move(act), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(modal);
        } else if (triesLeft > 0) {
            onNextModal(std::move(act), triesLeft - 1);
        }
    });
}

// Runs `act` on the next modal window, which `act` is to close. A window it leaves open fails
// the test and is closed, so that the call that opened it returns instead of waiting for ever.
inline void finishInNextModal(std::function<void(QWidget*)> act) {
    onNextModal([act = std::move(act)](QWidget* modal) {
        act(modal);
        if (!modal->isVisible()) return;
        ADD_FAILURE() << "the window " << modal->objectName().toStdString() << " stayed open";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    });
}

// Clicks the named button of the next modal window.
inline void clickInNextModal(const QString& button) {
    onNextModal([button](QWidget* modal) {
        if (auto* found = modal->findChild<QPushButton*>(button)) found->click();
    });
}

}  // namespace tolvik::test
