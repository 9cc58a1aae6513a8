// Long work on a worker thread while the window's thread waits in its event loop.
#pragma once

#include "common/cancel_flag.h"
#include "common/worker.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tolvik::ui {

// Runs the work on a worker thread while the window's thread waits for it in an event loop:
// the windows repaint, the one window named takes its input (the progress window and its
// "キャンセル", or the dialog that waits) and the questions the work asks are answered. Every
// other window takes no input meanwhile, since its actions could use what the work uses
// (the database, the file). A request to close such a window (its close box, Alt+F4, the
// desktop's log-out) is put off: it sets the cancel flag when there is one, and the caller
// closes the window once the work has ended (closeWindowsPutOff()).
class WorkerThread final : public Worker {
public:
    explicit WorkerThread(QWidget& inputWindow, CancelFlag* cancel = nullptr)
        : inputWindow_(inputWindow), cancel_(cancel) {}

    void run(const std::function<void()>& work) override;

    // Whether a window asked to close while the work ran.
    bool closePutOff() const { return !putOff_.isEmpty(); }
    // Closes the windows that asked to, as they were asked.
    void closeWindowsPutOff();

private:
    friend class InputOnlyTo;

    QWidget& inputWindow_;
    CancelFlag* cancel_;
    QList<QPointer<QWidget>> putOff_;
};

}  // namespace tolvik::ui
