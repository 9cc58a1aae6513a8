// The run buttons.

#include "ui/export_runner.h"

#include "export/export_csv.h"
#include "export/prompted_quote_question.h"
#include "desktop/env_sub.h"
#include "ui/hourglass.h"
#include "ui/sql_preview_dialog.h"
#include "ui/worker_reading.h"

#include <QWidget>

namespace tolvik::ui {

namespace {

// Disables the buttons for the length of a run and enables them again on every way out.
class ButtonsOff {
public:
    explicit ButtonsOff(const QList<QWidget*>& buttons) : buttons_(buttons) {
        for (QWidget* button : buttons_)
            button->setEnabled(false);
    }
    ~ButtonsOff() {
        for (QWidget* button : buttons_)
            button->setEnabled(true);
    }
    ButtonsOff(const ButtonsOff&) = delete;
    ButtonsOff& operator=(const ButtonsOff&) = delete;

private:
    const QList<QWidget*>& buttons_;
};

}  // namespace

ExportRunner::ExportRunner(WindowContext& context, const RunServices& services, QWidget* owner)
    : context_(context), services_(services), owner_(owner), status_(context.state) {}

exporting::ExportResult ExportRunner::run(const query::QuerySetup& setup, const QString& csvName) {
    const ButtonsOff off(runButtons_);
    const Hourglass hourglass;
    DialogSqlPreview preview(owner_);
    exporting::PromptedQuoteQuestion quoteQuestion(context_.prompter, status_);
    WorkerReading reading(status_);
    const exporting::ExportSeams seams{context_.prompter, services_.statusLine, preview,
                                       status_, quoteQuestion, services_.screenSaver, reading};
    return exporting::ExportCsv(setup, csvName, context_.state, services_.clock, seams);
}

exporting::ExportResult ExportRunner::createCsv(const query::QuerySetup& setup, const QString& csvName) {
    return run(setup, csvName);
}

exporting::ExportResult ExportRunner::createAndOpen(const query::QuerySetup& setup, const QString& csvName) {
    const exporting::ExportResult result = run(setup, csvName);
    if (owner_) owner_->repaint();
    if (result == exporting::ExportResult::Written)
        desktop::openCsvAfterExport(services_.launcher, context_.state.ExcelCommand, csvName);
    return result;
}

exporting::ExportResult ExportRunner::createAndConvert(const query::QuerySetup& setup, const QString& csvName,
                                                       const std::function<void()>& openConversionDialog) {
    const exporting::ExportResult result = run(setup, csvName);
    if (result == exporting::ExportResult::Written) openConversionDialog();
    return result;
}

}  // namespace tolvik::ui
