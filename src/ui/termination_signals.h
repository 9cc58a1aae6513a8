// SIGTERM and SIGHUP in the desktop program: ended as the user's close ends it.
#pragma once

#include <QObject>

class QCloseEvent;
class QDialog;
class QSocketNotifier;

namespace tolvik::ui {

// While it lives, SIGTERM, SIGHUP and SIGINT (a log-out, `kill`, `timeout`, Ctrl+C in the
// terminal it was started from) end the program as closing its windows does: every window is
// asked to close, so that a run in flight is cancelled and its window closes once the run has
// ended, and a dialog that closes only through its buttons closes as its cancel would. Unlike
// the user's own cancel, no output is replaced by the lines written so far: the old file stays
// as it was and the file being written goes. The handler only writes a byte into a pipe, which
// the window's thread reads through its event loop. A second signal ends the program at once.
class TerminationSignals final : public QObject {
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void terminate();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

// For a dialog that closes only through its buttons: the window frame's close is refused,
// except once a termination signal has come, when the dialog is left as its cancel leaves it.
void closeOnlyWhenEnding(QDialog& dialog, QCloseEvent& event);

}  // namespace tolvik::ui
