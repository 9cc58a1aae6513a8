#pragma once

// The export run's seams for tolvik-cli: messages, preview, progress and questions on a terminal.

#include "export/export_seams.h"

#include "common/cancel_flag.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

namespace tolvik::cli {

// Writes a line of text to standard error in UTF-8.
void printError(const QString& text);
// An error as every command prints it: its number (when it has one), a colon and its message.
void printError(const Error& error);
// A line that tells the user something the run went on without: "注意: " and the text.
void printNote(const QString& text);

// Installed first thing in main, before anything is opened: Ctrl+C, SIGTERM and SIGHUP end the
// program at once with exit 9 (cancelled) while no run is under way, since nothing has been
// written yet. The three are unblocked too, so that one a starter held back until the program
// was ready arrives now, at the handler.
void catchInterrupts();

// True once SIGTERM or SIGHUP has come: unless the run's file had already replaced the old one,
// its output was withdrawn.
bool terminationRequested();

// While it lives, Ctrl+C sets `cancel` to 1, as the progress window's button does, whatever
// the run is doing; a second Ctrl+C ends the program at once. SIGTERM and SIGHUP cancel the
// same way but withdraw the output (withdrawOutputs()): the run ends with the old file as it
// was and no temporary file left, where Ctrl+C keeps the lines written so far. Once it is gone
// the run's outcome stands: later signals wait until the program has ended.
class InterruptCatcher {
public:
    explicit InterruptCatcher(CancelFlag& cancel);
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
};

// Message boxes become lines on standard error; a question is answered No, since nobody is
// there to answer it.
class ConsolePrompter final : public Prompter {
public:
    PromptAnswer show(const QString& text, PromptButtons buttons, PromptIcon icon,
                      const QString& title) override;
    void showError(const Error& error) override { printError(error); }
};

class ConsoleCheckFailure final : public exporting::CheckFailureDisplay {
public:
    void show(const query::CheckFailure& failure) override { printError(failure.message); }
};

// The statement is shown on standard error and the run goes on.
class ConsolePreview final : public exporting::SqlPreview {
public:
    exporting::PreviewAnswer show(const QString& sql) override;
};

// A progress bar on standard error when it is a terminal, redrawn a few times a second.
class ConsoleProgress final : public exporting::ExportProgress {
public:
    ConsoleProgress();

    // The bar starts once the total is known.
    void openForReading() override {}
    void open(int64_t total) override;
    void setCount(int64_t count) override;
    void hideForQuestion() override;
    void showAfterQuestion() override { draw(); }
    void close() override;

private:
    void draw();

    bool terminal_;
    bool shown_ = false;
    int64_t total_ = 0;
    int64_t count_ = 0;
    QElapsedTimer sinceDrawn_;
};

// The double-quote question answered by the command line: replace, or keep (the default,
// which leaves the data as it is and says so once).
class ConsoleQuoteQuestion final : public exporting::DoubleQuoteQuestion {
public:
    ConsoleQuoteQuestion(bool replace, exporting::ExportProgress& progress)
        : replace_(replace), progress_(progress) {}
    bool replaceWithApostrophes(const QString& valueText) override;

private:
    bool replace_;
    exporting::ExportProgress& progress_;
};

// Nobody watches a screen during a scripted run.
class NoScreenSaver final : public exporting::ScreenSaver {
public:
    void setActive(bool) override {}
};

}  // namespace tolvik::cli
