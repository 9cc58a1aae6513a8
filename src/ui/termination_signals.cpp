// The self-pipe that brings SIGTERM and SIGHUP to the window's thread.

#include "ui/termination_signals.h"

#include "export/output_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tolvik::ui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t signalPipe = -1;

// Set on the window's thread once a signal has been taken, never reset: the program is ending.
bool ending = false;

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalPipe = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::terminate);
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals) sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    for (const int number : kSignals) std::signal(number, SIG_DFL);
    signalPipe = -1;
    delete notifier_;
    for (const int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void TerminationSignals::terminate() {
    char drained[16];
    while (::read(pipe_[0], drained, sizeof drained) > 0) {
    }
    exporting::withdrawOutputs();
    ending = true;
    // Each window is asked on its own: one that refuses (the progress window during a run)
    // must not keep the others from being asked, as QApplication::closeAllWindows() would.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->close();
}

void closeOnlyWhenEnding(QDialog& dialog, QCloseEvent& event) {
    if (!ending) {
        event.ignore();
        return;
    }
    dialog.done(QDialog::Rejected);
    event.accept();
}

}  // namespace tolvik::ui
