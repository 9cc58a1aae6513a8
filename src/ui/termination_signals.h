// SIGTERM and SIGHUP in the desktop program: ended as the user's close ends it.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace tolvik::ui {

// While it lives, SIGTERM and SIGHUP (a log-out, `kill`, the session ending) end the program as
// closing its windows does: every window is asked to close, so that a run in flight is
// cancelled and its window closes once the run has ended. Unlike the user's own cancel, no
// output is replaced by the lines written so far: the old file stays as it was and the file
// being written goes. The handler only writes a byte into a pipe, which the window's thread
// reads through its event loop. A second signal ends the program at once, as it did before.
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

}  // namespace tolvik::ui
