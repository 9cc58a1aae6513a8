// Acts on the next modal dialog once its event loop runs, as a user would click in it.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tolvik::test {

// Runs `act` on the next modal window that opens; gives up after about two seconds.
inline void onNextModal(std::function<void(QWidget*)> act, int triesLeft = 200) {
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(modal);
        } else if (triesLeft > 0) {
            onNextModal(std::move(act), triesLeft - 1);
        }
    });
}

// Clicks the named button of the next modal window.
inline void clickInNextModal(const QString& button) {
    onNextModal([button](QWidget* modal) {
        if (auto* found = modal->findChild<QPushButton*>(button)) found->click();
    });
}

}  // namespace tolvik::test
