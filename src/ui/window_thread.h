// A worker's showing and asking done on the window's thread.
#pragma once

#include "export/export_seams.h"

#include "common/prompter.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

namespace tolvik::ui {

// Runs `act` on the thread `context` lives on and returns once it has run: at once when
// called there, else queued to that thread while the caller waits, which needs that thread to
// be handling events, as it does while it waits for a worker.
template <class Act>
void onThreadOf(QObject& context, Act&& act) {
    if (QThread::currentThread() == context.thread()) {
        act();
        return;
    }
    QMetaObject::invokeMethod(&context, std::forward<Act>(act), Qt::BlockingQueuedConnection);
}

// Message boxes opened on the thread of `window`, whichever thread asks.
class WindowThreadPrompter final : public Prompter {
public:
    WindowThreadPrompter(Prompter& prompter, QObject& window) : prompter_(prompter), window_(window) {}
    PromptAnswer show(const QString& text, PromptButtons buttons, PromptIcon icon, const QString& title) override {
        PromptAnswer answer = PromptAnswer::Ok;
        onThreadOf(window_, [&] { answer = prompter_.show(text, buttons, icon, title); });
        return answer;
    }

private:
    Prompter& prompter_;
    QObject& window_;
};

// The screen saver switched from the thread of `window`, whichever thread asks.
class WindowThreadScreenSaver final : public exporting::ScreenSaver {
public:
    WindowThreadScreenSaver(exporting::ScreenSaver& screenSaver, QObject& window)
        : screenSaver_(screenSaver), window_(window) {}
    void setActive(bool active) override {
        onThreadOf(window_, [&] { screenSaver_.setActive(active); });
    }

private:
    exporting::ScreenSaver& screenSaver_;
    QObject& window_;
};

}  // namespace tolvik::ui
