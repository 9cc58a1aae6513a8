// The Excel conversion dialog: moves the settings between the boxes and the state, runs the
// converter while the window stays responsive, then offers the workbook.

#include "ui/excel_conversion_dialog.h"

#include "desktop/excel_conversion.h"
#include "ui/focus_colouring.h"
#include "ui/form_conventions.h"
#include "ui/hourglass.h"
#include "ui/key_hooks.h"
#include "ui/worker_thread.h"
#include "ui_frmProp.h"

#include <QCloseEvent>

#include <utility>

namespace tolvik::ui {

namespace {

constexpr int kDigitsOnly = 0;

}  // namespace

// The exec() result is not used: the dialog itself writes the settings into the shared state.
void showExcelConversion(WindowContext& context, desktop::Launcher& launcher, const QString& csvFile,
                         QWidget* owner) {
    ExcelConversionDialog dialog(context, launcher, csvFile, owner);
    dialog.exec();
}

ExcelConversionDialog::ExcelConversionDialog(WindowContext& context, desktop::Launcher& launcher,
                                             const QString& csvFile, QWidget* parent)
    : QDialog(parent), context_(context), launcher_(launcher), csvFile_(csvFile), ui_(std::make_unique<Ui::frmProp>()) {
    ui_->setupUi(this);
    // A tool window with only the title hint, so its frame shows no buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui_->picSheet->setHeadings(ui_->txtRow, ui_->txtCol);
    prepareForm(this);
    installFocusColouring({ui_->txtCsvFile, ui_->txtExcelFile, ui_->txtSheet, ui_->txtRow, ui_->txtCol, ui_->txtMax});
    // Enter in the sheet box and the three number boxes gets an empty action, and with
    // auto-default off below no button takes Enter either.
    onEnterKey(ui_->txtSheet, [] {});
    for (QLineEdit* box : {ui_->txtRow, ui_->txtCol, ui_->txtMax}) {
        onEnterKey(box, [] {});
        filterTypedKeys(box, kDigitsOnly);
    }
    for (QPushButton* button : {ui_->cmdExcel, ui_->cmdGo, ui_->cmdCan}) button->setAutoDefault(false);
    // The clear check box follows the maximum-rows box as it is typed, enabled only when
    // clearAllowed accepts the text.
    connect(ui_->txtMax, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui_->chkClear->setEnabled(desktop::clearAllowed(text)); });
    connect(ui_->cmdExcel, &QPushButton::clicked, this, &ExcelConversionDialog::chooseWorkbook);
    connect(ui_->cmdGo, &QPushButton::clicked, this, &ExcelConversionDialog::convert);
    connect(ui_->cmdCan, &QPushButton::clicked, this, &ExcelConversionDialog::reject);

    const app::AppState& state = context_.state;
    ui_->txtCsvFile->setText(csvFile_);
    ui_->txtExcelFile->setText(state.ExcelFile);
    ui_->txtSheet->setText(state.SheetName);
    ui_->txtRow->setText(QString::number(state.StartRow));
    ui_->txtCol->setText(QString::number(state.StartCol));
    ui_->txtMax->setText(QString::number(state.ExcelMaxRows));
    // ClearToMax is held as a number, and only 1 counts as checked.
    ui_->chkClear->setChecked(state.ClearToMax == 1);
    ui_->chkClear->setEnabled(desktop::clearAllowed(ui_->txtMax->text()));
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

ExcelConversionDialog::~ExcelConversionDialog() = default;

// While converting_ is set, Escape is swallowed here, so exec() cannot end while waitForConverter
// is still on the stack.
void ExcelConversionDialog::reject() {
    if (!converting_) QDialog::reject();
}

// During a run the close is ignored and only remembered in closeAsked_. waitForConverter reads it
// once the converter has ended and closes the dialog then.
void ExcelConversionDialog::closeEvent(QCloseEvent* event) {
    if (!converting_) {
        QDialog::closeEvent(event);
        return;
    }
    closeAsked_ = true;
    event->ignore();
}

void ExcelConversionDialog::chooseWorkbook() {
    ui_->lblMsg->clear();
    // The converter writes .xlsx workbooks; the older kind stays on offer for existing files.
    const QString chosen = context_.fileDialogs.Dlg_FileOpen(
        {QStringLiteral("Ｅｘｃｅｌ　Ｆｉｌｅの指定"),
         {{QStringLiteral("Excel file(*.xlsx)"), QStringLiteral("*.xlsx")},
          {QStringLiteral("Excel file(*.xls)"), QStringLiteral("*.xls")},
          {QStringLiteral("All File(*.*)"), QStringLiteral("*.*")}},
         ui_->txtExcelFile->text(),
         FileDialogOption::OverwritePrompt});
    if (!chosen.isEmpty()) ui_->txtExcelFile->setText(chosen);
}

void ExcelConversionDialog::convert() {
    ui_->lblMsg->clear();
    // The boxes go over as raw text. On a refusal its message shows, the box it names takes the
    // focus, and the converter does not start.
    const desktop::ConversionEntries entries{ui_->txtExcelFile->text(), ui_->txtSheet->text(), ui_->txtRow->text(),
                                             ui_->txtCol->text(),       ui_->txtMax->text(),   ui_->chkClear->isChecked()};
    if (const auto refusal = desktop::storeConversionEntries(entries, context_.state)) {
        ui_->lblMsg->setText(refusal->message);
        switch (refusal->box) {
            case desktop::ConversionBox::StartCol: ui_->txtCol->setFocus(); break;
            case desktop::ConversionBox::StartRow: ui_->txtRow->setFocus(); break;
            case desktop::ConversionBox::Maximum: ui_->txtMax->setFocus(); break;
        }
        return;
    }
    waitForConverter();
}

void ExcelConversionDialog::waitForConverter() {
    // repaint() draws the message now rather than at the next paint event, before the wait begins.
    ui_->lblMsg->setText(QStringLiteral("変換処理起動中..."));
    ui_->lblMsg->repaint();
    Result<void> converted;
    // The worker is created outside the hourglass block so closePutOff() can still be asked after
    // the busy cursor is gone.
    WorkerThread worker(*this);
    {
        Hourglass hourglass;
        // The window stays responsive while it waits; its buttons wait with it.
        converting_ = true;
        // The buttons are disabled and converting_ is set for exactly the span of runConverter, so
        // neither a click nor Escape can start or end anything meanwhile.
        for (QPushButton* button : {ui_->cmdExcel, ui_->cmdGo, ui_->cmdCan}) button->setEnabled(false);
        converted = desktop::runConverter(launcher_, context_.state, csvFile_, worker);
        for (QPushButton* button : {ui_->cmdExcel, ui_->cmdGo, ui_->cmdCan}) button->setEnabled(true);
        converting_ = false;
    }
    // Windows asked to close meanwhile (the desktop's log-out asks every window) close now,
    // this one with them, and nothing more is asked: the user is leaving.
    if (std::exchange(closeAsked_, false) || worker.closePutOff()) {
        done(converted.ok() ? QDialog::Accepted : QDialog::Rejected);
        worker.closeWindowsPutOff();
        return;
    }
    // On failure the status line and a critical box give the converter's error, and the dialog
    // stays open for another try.
    if (!converted.ok()) {
        ui_->lblMsg->setText(QStringLiteral("変換処理に失敗しました"));
        context_.prompter.show(converted.error().message, PromptButtons::Ok, PromptIcon::Critical);
        return;
    }
    ui_->lblMsg->setText(QStringLiteral("変換処理が完了しました"));
    if (context_.prompter.show(QStringLiteral("変換処理が完了しました。Excelを起動しますか？"), PromptButtons::YesNo,
                               PromptIcon::None) == PromptAnswer::Yes) {
        // The opener's failure arrives after the dialog has closed.
        Prompter& prompter = context_.prompter;
        const QString workbook = context_.state.ExcelFile;
        launcher_.openWithDefaultApplication(workbook, [&prompter, workbook] {
            prompter.show(QStringLiteral("Excel ファイルを開けません: ") + workbook, PromptButtons::Ok, PromptIcon::Exclamation);
        });
    }
    // The dialog is accepted after a successful run whether or not the workbook was opened.
    accept();
}

}  // namespace tolvik::ui
