// The database selection dialog: moves the two names between its boxes and the database choice.

#include "ui/database_selection_dialog.h"

#include "app/database_choice.h"
#include "ui/condition_file_browser.h"
#include "ui/focus_colouring.h"
#include "ui/form_conventions.h"
#include "ui/hourglass.h"
#include "ui/key_hooks.h"
#include "ui/termination_signals.h"
#include "ui_frmDBsel.h"

#include <QCloseEvent>

namespace tolvik::ui {

// Runs the dialog's own event loop until leave() calls done(). The exec() result is not used:
// outcome() gives the finer answer (Connected, SetupLoaded or Closed), and it stays Closed if the
// dialog ends any other way.
app::SelectionOutcome showDatabaseSelection(WindowContext& context, QWidget* owner, const QString& status) {
    DatabaseSelectionDialog dialog(context, owner, status);
    dialog.exec();
    return dialog.outcome();
}

DatabaseSelectionDialog::DatabaseSelectionDialog(WindowContext& context, QWidget* parent, const QString& status)
    : QDialog(parent), context_(context), ui_(std::make_unique<Ui::frmDBsel>()) {
    ui_->setupUi(this);
    // The customize hint with only a title hint asks for a title bar without the frame's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    prepareForm(this);
    installFocusColouring({ui_->txtDbname, ui_->txtCsvname});

    // Enter walks the form from the database box to the CSV box and then to "実行" instead of
    // pressing a button, and any other key in either box clears the previous status message.
    onEnterKey(ui_->txtDbname, [this] { ui_->txtCsvname->setFocus(); });
    onEnterKey(ui_->txtCsvname, [this] { ui_->cmdGo->setFocus(); });
    onOtherKey(ui_->txtDbname, [this] { ui_->lblMsg->clear(); });
    onOtherKey(ui_->txtCsvname, [this] { ui_->lblMsg->clear(); });
    // With auto-default off no button becomes the default when focused, so Enter in a box does
    // only what the hooks above give it.
    for (QPushButton* button : {ui_->cmdDbname, ui_->cmdCsvName, ui_->cmdRead, ui_->cmdGo, ui_->cmdEnd})
        button->setAutoDefault(false);
    connect(ui_->cmdDbname, &QPushButton::clicked, this, &DatabaseSelectionDialog::chooseDatabaseFile);
    connect(ui_->cmdCsvName, &QPushButton::clicked, this, &DatabaseSelectionDialog::chooseCsvFile);
    connect(ui_->cmdGo, &QPushButton::clicked, this, &DatabaseSelectionDialog::connectDatabase);
    connect(ui_->cmdRead, &QPushButton::clicked, this, &DatabaseSelectionDialog::loadConditionFile);
    connect(ui_->cmdEnd, &QPushButton::clicked, this, [this] { leave(app::SelectionOutcome::Closed); });

    // The boxes start from the names already held in the shared state, so reopening the dialog
    // shows the last choice.
    ui_->txtDbname->setText(context_.state.DbName);
    ui_->txtCsvname->setText(context_.state.CsvFile);
    ui_->lblMsg->setText(status);
    // Fixes the window at its designed size, grown to what the layout needs at least, so it cannot
    // be resized.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

DatabaseSelectionDialog::~DatabaseSelectionDialog() = default;

// QDialog routes Escape through reject(), so this empty override keeps it from ending exec().
void DatabaseSelectionDialog::reject() {}

void DatabaseSelectionDialog::closeEvent(QCloseEvent* event) { closeOnlyWhenEnding(*this, *event); }

void DatabaseSelectionDialog::chooseDatabaseFile() {
    ui_->lblMsg->clear();
    // The current box text seeds the file dialog, and an empty answer (the dialog cancelled)
    // leaves the box unchanged.
    const QString chosen = context_.fileDialogs.Dlg_FileOpen(
        {QStringLiteral("Ａｃｃｅｓｓ（ＭＤＢ）の指定"),
         {{QStringLiteral("Access データベース(*.mdb;*.mde;*.accdb)"), QStringLiteral("*.mdb *.mde *.accdb")},
          {QStringLiteral("全てのファイル(*.*)"), QStringLiteral("*.*")}},
         ui_->txtDbname->text(),
         FileDialogOption::FileMustExist});
    if (!chosen.isEmpty()) ui_->txtDbname->setText(chosen);
}

void DatabaseSelectionDialog::chooseCsvFile() {
    ui_->lblMsg->clear();
    const QString chosen = context_.fileDialogs.Dlg_FileOpen(
        {QStringLiteral("ＣＳＶファイル名の指定"),
         {{QStringLiteral("ＣＳＶファイル(*.csv)"), QStringLiteral("csv")},
          {QStringLiteral("全てのファイル(*.*)"), QStringLiteral("*.*")}},
         ui_->txtCsvname->text(),
         FileDialogOption::OverwritePrompt});
    if (!chosen.isEmpty()) ui_->txtCsvname->setText(chosen);
}

void DatabaseSelectionDialog::connectDatabase() {
    ui_->lblMsg->clear();
    // The immediately invoked lambda limits the Hourglass to the connection attempt, so the busy
    // cursor is gone before the status, focus or message box below.
    const app::DatabaseChoice choice = [&] {
        Hourglass busy;
        return app::connectChosenDatabase(context_.state, ui_->txtDbname->text(), ui_->txtCsvname->text(),
                                          context_.prompter);
    }();
    // On success the dialog closes at once, and the choice's status, focus and failure box go
    // unused.
    if (choice.connected) {
        leave(app::SelectionOutcome::Connected);
        return;
    }
    ui_->lblMsg->setText(choice.status);
    // choice.focus names a child widget by object name, such as "txtCsvname". When no child has
    // that name, the focus stays where it is.
    if (!choice.focus.isEmpty())
        if (auto* control = findChild<QWidget*>(choice.focus)) control->setFocus();
    // A message box appears only when the choice carries failure text, and only after the status
    // line already shows the status.
    if (!choice.failureBox.isEmpty())
        context_.prompter.show(choice.failureBox, PromptButtons::Ok, PromptIcon::None);
}

void DatabaseSelectionDialog::loadConditionFile() {
    // The browser opens in load mode over this dialog. Only Loaded closes this dialog, and any
    // other outcome leaves it open for another try.
    if (showConditionFileBrowser(context_, condfile::BrowserMode::Load, this) == BrowserOutcome::Loaded)
        leave(app::SelectionOutcome::SetupLoaded);
}

// The outcome is stored before done() ends exec(), because the caller reads outcome() as soon as
// exec() returns. Closed maps to Rejected and the other outcomes to Accepted.
void DatabaseSelectionDialog::leave(app::SelectionOutcome outcome) {
    outcome_ = outcome;
    done(outcome == app::SelectionOutcome::Closed ? QDialog::Rejected : QDialog::Accepted);
}

}  // namespace tolvik::ui
