// The export run's seams on a terminal: messages on standard error, a progress bar, Ctrl+C.

#include "console_seams.h"

#include "export/output_file.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace tolvik::cli {

namespace {

// The flag of the run under way; none before a run starts and after it has ended.
std::atomic<CancelFlag*> interruptTarget{nullptr};
// Set by SIGTERM or SIGHUP and read by terminationRequested after the run.
volatile sig_atomic_t terminated = 0;
// Once set, both handlers return at once, neither cancelling nor exiting.
volatile sig_atomic_t runEnded = 0;

constexpr int kExitCancelled = 9;

// The handlers load this pointer, so it must not use a lock that the interrupted code could hold.
static_assert(std::atomic<CancelFlag*>::is_always_lock_free, "read in a signal handler");

// With no run under way it calls _exit(9) without running destructors or flushing; with one, it
// only sets the run's flag. Because of SA_RESETHAND, a second Ctrl+C gets the default action and
// ends the process.
extern "C" void onInterrupt(int) {
    if (runEnded) return;
    CancelFlag* const target = interruptTarget.load();
    if (!target) ::_exit(kExitCancelled);
    *target = 1;
}

// A request to end, not to keep what is written: the old file stays.
extern "C" void onTermination(int) {
    if (runEnded) return;
    terminated = 1;
    CancelFlag* const target = interruptTarget.load();
    if (!target) ::_exit(kExitCancelled);
    // The outputs are withdrawn before the flag is set, so the run never sees the cancel while its
    // file could still replace the old one.
    exporting::withdrawOutputs();
    *target = 1;
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP};

// Characters in the bar; for example 250 of 1000 rows fills 250*30/1000 = 7 of them.
constexpr int kBarWidth = 30;
// At most one redraw per 100 ms during setCount.
constexpr qint64 kRedrawMs = 100;

}  // namespace

void printError(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

void printError(const Error& error) {
    // Number 0 means the error has none, so only the message is printed; otherwise, for example,
    // "3034: " and the message.
    printError(error.number == 0 ? error.message : QStringLiteral("%1: %2").arg(error.number).arg(error.message));
}

void printNote(const QString& text) { printError(QStringLiteral("注意: ") + text); }

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // SA_RESETHAND restores the default action after the first delivery, for Ctrl+C and, since the
    // action is reused, for the termination signals too; SA_RESTART resumes system calls the
    // signal interrupted.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = onTermination;
    for (const int number : kTerminationSignals) sigaction(number, &action, nullptr);

    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, SIGINT);
    for (const int number : kTerminationSignals) sigaddset(&caught, number);
    sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

bool terminationRequested() { return terminated == 1; }

InterruptCatcher::InterruptCatcher(CancelFlag& cancel) { interruptTarget = &cancel; }

// The run has decided its outcome: a signal from now on leaves the program to end with it,
// instead of ending it as a run that never began (9).
InterruptCatcher::~InterruptCatcher() {
    // runEnded is set before the target is cleared, so a signal arriving in between returns
    // instead of taking the _exit(9) path meant for a run that never began.
    runEnded = 1;
    interruptTarget = nullptr;
}

PromptAnswer ConsolePrompter::show(const QString& text, PromptButtons buttons, PromptIcon,
                                   const QString&) {
    // Every message goes to standard error; Ok and OkCancel are answered Ok, so the run goes on,
    // and both yes/no forms are answered No.
    printError(text);
    switch (buttons) {
    case PromptButtons::Ok:
    case PromptButtons::OkCancel:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel:
        return PromptAnswer::No;
    }
    // Reached only by a value outside the four enumerators.
    return PromptAnswer::No;
}

exporting::PreviewAnswer ConsolePreview::show(const QString& sql) {
    printError(QStringLiteral("SQL: ") + sql);
    return exporting::PreviewAnswer::GoOn;
}

// Decided once: output redirected to a file or pipe gets no bar at all.
ConsoleProgress::ConsoleProgress() : terminal_(isatty(STDERR_FILENO) == 1) {}

void ConsoleProgress::open(int64_t total) {
    // Marked shown even without a terminal; draw restarts the redraw timer either way.
    shown_ = true;
    total_ = total;
    count_ = 0;
    draw();
}

void ConsoleProgress::setCount(int64_t count) {
    count_ = count;
    // The count is stored even when not drawn, so close still draws the final figure.
    if (terminal_ && sinceDrawn_.hasExpired(kRedrawMs)) draw();
}

void ConsoleProgress::hideForQuestion() {
    // A carriage return and the ANSI erase-to-end-of-line sequence clear the bar so the question's
    // line starts clean.
    if (terminal_) std::fputs("\r\033[K", stderr);
}

void ConsoleProgress::close() {
    // Draws the last count once and moves to a new line; a second close, or one without a
    // terminal, writes nothing.
    if (!terminal_ || !shown_) return;
    shown_ = false;
    draw();
    std::fputc('\n', stderr);
}

void ConsoleProgress::draw() {
    sinceDrawn_.start();
    if (!terminal_) return;
    // A total of 0 gives an empty bar instead of a division by zero.
    const int filled = total_ > 0 ? static_cast<int>(count_ * kBarWidth / total_) : 0;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('.'));
    std::fprintf(stderr, "\r[%s] %lld / %lld", bar.toLatin1().constData(),
                 static_cast<long long>(count_), static_cast<long long>(total_));
    std::fflush(stderr);
}

bool ConsoleQuoteQuestion::replaceWithApostrophes(const QString& valueText) {
    // With keep, a note is printed for each call, between clearing and redrawing the bar; with
    // replace nothing is printed.
    if (!replace_) {
        progress_.hideForQuestion();
        printError(QStringLiteral("注意: データ中に[\"]が含まれています。そのまま出力します"
                                  "（--quotes replace で［’］に置き換えます）: ") + valueText);
        progress_.showAfterQuestion();
    }
    return replace_;
}

}  // namespace tolvik::cli
