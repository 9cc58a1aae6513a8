// The run buttons.

#include "ui/export_runner.h"

#include "export/export_csv.h"
#include "export/prompted_quote_question.h"
#include "desktop/env_sub.h"
#include "ui/hourglass.h"
#include "ui/sql_preview_dialog.h"
#include "ui/window_thread.h"
#include "ui/worker_thread.h"

#include <QWidget>

namespace tolvik::ui {

// status_ is the progress window, built on the shared state and kept for the runner's lifetime so
// statusWindow() can hand it out.
ExportRunner::ExportRunner(WindowContext& context, const RunServices& services, QWidget* owner)
    : context_(context), services_(services), owner_(owner), status_(context.state) {}

exporting::ExportResult ExportRunner::run(const query::QuerySetup& setup, const QString& csvName,
                                          const std::function<void()>& afterWritten) {
    // The worker is built outside the block so it can still report a put-off close after the seams
    // below are destroyed.
    WorkerThread worker(status_, &context_.state.CancelReq);
    exporting::ExportResult result;
    {
        // The busy cursor, the preview dialog and the wrapped prompter, quote question and screen
        // saver all end with this block, before any close or after-step.
        const Hourglass hourglass;
        DialogSqlPreview preview(owner_);
        WindowThreadPrompter prompter(context_.prompter, status_);
        exporting::PromptedQuoteQuestion quoteQuestion(prompter, status_);
        WindowThreadScreenSaver screenSaver(services_.screenSaver, status_);
        const exporting::ExportSeams seams{prompter, services_.statusLine, preview, status_,
                                           quoteQuestion, screenSaver, worker};
        result = exporting::ExportCsv(setup, csvName, context_.state, services_.clock, seams);
    }
    // A close asked during the run wins: the put-off windows close and afterWritten is skipped,
    // though the run's result is still returned.
    if (worker.closePutOff()) {
        worker.closeWindowsPutOff();
        return result;
    }
    // The after-step runs only for Written, and only when a non-empty function was given.
    if (result == exporting::ExportResult::Written && afterWritten) afterWritten();
    return result;
}

exporting::ExportResult ExportRunner::createCsv(const query::QuerySetup& setup, const QString& csvName) {
    return run(setup, csvName, {});
}

exporting::ExportResult ExportRunner::createAndOpen(const query::QuerySetup& setup, const QString& csvName) {
    // The lambda is called only inside run(), before this call returns, so it captures this and
    // csvName by reference.
    return run(setup, csvName, [this, &csvName] {
        desktop::openCsvAfterExport(services_.launcher, context_.prompter, context_.state.ExcelCommand, csvName,
                                    context_.state.CsvCharset);
    });
}

exporting::ExportResult ExportRunner::createAndConvert(const query::QuerySetup& setup, const QString& csvName,
                                                       const std::function<void()>& openConversionDialog) {
    return run(setup, csvName, openConversionDialog);
}

}  // namespace tolvik::ui
