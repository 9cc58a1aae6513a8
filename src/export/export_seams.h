#pragma once

// What an export run reports to and asks of its user: status line, preview, progress, questions.

#include "app/app_state.h"
#include "common/prompter.h"
#include "common/worker.h"
#include "query/check_conditions.h"

#include <QString>

#include <cstdint>

namespace tolvik::exporting {

// The status line of the main window, where a refused set-up is reported with the focus
// moved to the control to mend.
class CheckFailureDisplay {
public:
    virtual ~CheckFailureDisplay() = default;
    virtual void show(const query::CheckFailure& failure) = 0;
};

// The SQL preview: shows the statement, which the user may copy, and answers whether the run
// goes on. The window's implementation also switches the mouse pointer to normal and back.
enum class PreviewAnswer { GoOn, Cancel };
class SqlPreview {
public:
    virtual ~SqlPreview() = default;
    virtual PreviewAnswer show(const QString& sql) = 0;
};

// The progress window of a run: lines written against the total of the result. The run calls
// it from the thread its rows are written on; a window does what it shows on its own thread.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    // Shown while the statement is read, before its total is known, so that the read can be
    // cancelled.
    virtual void openForReading() = 0;
    // Shown with the total and a count of 0.
    virtual void open(int64_t total) = 0;
    // Every line written: cheap, for a window only remembers the count and shows it from time
    // to time.
    virtual void setCount(int64_t count) = 0;
    // Out of the way while a question is asked, with the mouse pointer normal; then back.
    virtual void hideForQuestion() = 0;
    virtual void showAfterQuestion() = 0;
    virtual void close() = 0;
};

// The question asked, once a run, when a quoted value holds a double quote character:
// true to write apostrophes in its place in this and every later quoted value of the run.
class DoubleQuoteQuestion {
public:
    virtual ~DoubleQuoteQuestion() = default;
    virtual bool replaceWithApostrophes(const QString& valueText) = 0;
};

// The desktop's screen saver, kept off while rows are written.
class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;
    virtual void setActive(bool active) = 0;
};

// What a run reports to and asks of its user, and where it reads and writes. The prompter,
// the progress window, the question and the screen saver are called from the worker too; a
// window's implementations show and ask on the window's thread while the worker waits.
struct ExportSeams {
    Prompter& prompter;
    CheckFailureDisplay& checkFailure;
    SqlPreview& preview;
    ExportProgress& progress;
    DoubleQuoteQuestion& quoteQuestion;
    ScreenSaver& screenSaver;
    Worker& worker;
};

// The three results of a run.
enum class ExportResult : int16_t {
    NotWritten = -1,  // refused, cancelled at the preview, failed, or no record matched
    Written = 0,      // to the end of the result or up to the maximum count
    Cancelled = 9,    // cancelled while writing; the file holds the lines written so far
};

}  // namespace tolvik::exporting
