// The condition file browser window: moves the browser's folder, files and messages to its
// controls and the user's choices back.

#include "ui/condition_file_browser.h"

#include "condfile/folder_lists.h"
#include "ui/focus_colouring.h"
#include "ui/folder_dialog.h"
#include "ui/folder_widgets.h"
#include "ui/form_conventions.h"
#include "ui/key_hooks.h"
#include "ui_frmRead.h"

#include <QDir>
#include <QSignalBlocker>

namespace tolvik::ui {

BrowserOutcome showConditionFileBrowser(WindowContext& context, condfile::BrowserMode mode, QWidget* owner) {
    // exec() blocks until the window accepts or rejects. outcome() then reads that result from the
    // still-live stack object.
    ConditionFileBrowserWindow browser(context, mode, owner);
    browser.exec();
    return browser.outcome();
}

ConditionFileBrowserWindow::ConditionFileBrowserWindow(WindowContext& context, condfile::BrowserMode mode,
                                                       QWidget* parent)
    : QDialog(parent),
      context_(context),
      ui_(std::make_unique<Ui::frmRead>()),
      browser_(mode, context.state, context.prompter, context.fileDialogs, QDir::homePath()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui_->lstDetail->setProperty("monospaced", true);
    prepareForm(this);
    installFocusColouring({ui_->txtFile, ui_->txtDetail});
    onEnterKey(ui_->txtFile, [this] { chooseTypedName(); });
    onEnterKey(ui_->txtDetail, [] {});
    // With autoDefault off, no button becomes the default just by taking the focus.
    for (QPushButton* button : {ui_->cmdDirMake, ui_->cmdDel, ui_->cmdCopy, ui_->cmdGo, ui_->cmdEnd})
        button->setAutoDefault(false);

    // activated fires only on the user's choice, so refresh() filling these controls does not
    // re-enter chooseDrive or chooseFolder.
    connect(ui_->drvDrive, &QComboBox::activated, this, &ConditionFileBrowserWindow::chooseDrive);
    connect(ui_->dirDir, &QListWidget::activated, this,
            [this](const QModelIndex& index) { chooseFolder(index.row()); });
    // currentRowChanged also fires on changes made in code, which is why refresh() blocks this
    // list's signals.
    connect(ui_->lstDetail, &QListWidget::currentRowChanged, this, &ConditionFileBrowserWindow::pickFile);
    connect(ui_->cmdDirMake, &QPushButton::clicked, this, &ConditionFileBrowserWindow::makeFolder);
    connect(ui_->cmdDel, &QPushButton::clicked, this, &ConditionFileBrowserWindow::remove);
    connect(ui_->cmdCopy, &QPushButton::clicked, this, &ConditionFileBrowserWindow::copy);
    connect(ui_->cmdGo, &QPushButton::clicked, this, &ConditionFileBrowserWindow::execute);
    connect(ui_->cmdEnd, &QPushButton::clicked, this, &ConditionFileBrowserWindow::reject);

    const bool saving = browser_.saving();
    setWindowTitle(saving ? QStringLiteral("条件ファイル保存") : QStringLiteral("条件ファイル読み込み"));
    ui_->cmdGo->setText(saving ? QStringLiteral("保 存") : QStringLiteral("読み込み"));
    ui_->cmdGo->setAccessibleName(ui_->cmdGo->text());
    // When loading, the name and comment boxes are disabled, yet pickFile still fills them for
    // execute() to read.
    ui_->txtFile->setEnabled(saving);
    ui_->txtDetail->setEnabled(saving);

    // The drive roots are listed once. Each refresh only reselects the entry matching the current
    // folder.
    drives_ = condfile::driveRoots(QDir::homePath());
    // open() comes before the first refresh, so the controls show the opened folder and its files.
    browser_.open();
    refresh();
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

ConditionFileBrowserWindow::~ConditionFileBrowserWindow() = default;

void ConditionFileBrowserWindow::File_View() {
    browser_.File_View();
    refresh();
}

BrowserOutcome ConditionFileBrowserWindow::outcome() const {
    // Only execute() calls accept(). cmdEnd and any other close leave the result as not Accepted.
    if (result() != QDialog::Accepted) return BrowserOutcome::Closed;
    return browser_.saving() ? BrowserOutcome::Saved : BrowserOutcome::Loaded;
}

void ConditionFileBrowserWindow::refresh() {
    showDrives(*ui_->drvDrive, drives_, browser_.folder());
    showFolders(*ui_->dirDir, browser_.folder());
    {
        // Without the blocker, clear() and the row changes would call pickFile and overwrite the
        // name and comment boxes.
        const QSignalBlocker quiet(ui_->lstDetail);
        ui_->lstDetail->clear();
        for (const condfile::ListedFile& file : browser_.files()) ui_->lstDetail->addItem(file.text());
        // Row -1 leaves no file selected after each relisting.
        ui_->lstDetail->setCurrentRow(-1);
    }
    ui_->lblFile->setText(browser_.chosenPath());
    ui_->lblMsg->setText(browser_.message());
}

void ConditionFileBrowserWindow::chooseDrive(int index) {
    browser_.changeFolder(pathAt(*ui_->drvDrive, index));
    refresh();
}

void ConditionFileBrowserWindow::chooseFolder(int row) {
    browser_.changeFolder(pathAt(*ui_->dirDir, row));
    refresh();
}

void ConditionFileBrowserWindow::pickFile(int row) {
    // When pick gives nothing, the boxes keep their text while the labels still follow the
    // browser.
    if (const auto picked = browser_.pick(row)) {
        ui_->txtFile->setText(picked->name);
        ui_->txtDetail->setText(picked->comment);
    }
    ui_->lblFile->setText(browser_.chosenPath());
    ui_->lblMsg->setText(browser_.message());
}

void ConditionFileBrowserWindow::chooseTypedName() {
    browser_.chooseTypedName(ui_->txtFile->text());
    // Only the path label is updated here; the message label keeps its text.
    ui_->lblFile->setText(browser_.chosenPath());
}

void ConditionFileBrowserWindow::execute() {
    const auto outcome = browser_.execute(ui_->txtFile->text(), ui_->txtDetail->text());
    ui_->lblFile->setText(browser_.chosenPath());
    ui_->lblMsg->setText(browser_.message());
    // Close ends the window as accepted. StayMendName returns the focus to the name box for
    // correction. Any other outcome leaves the window open as it is.
    if (outcome == condfile::ConditionFileBrowser::Outcome::Close) {
        accept();
    } else if (outcome == condfile::ConditionFileBrowser::Outcome::StayMendName) {
        ui_->txtFile->setFocus();
    }
}

void ConditionFileBrowserWindow::makeFolder() {
    FolderDialog dialog(context_, this);
    dialog.exec();
    // The browser returns to its work folder whatever the dialog did, and the lists are rebuilt.
    browser_.returnToWorkFolder();
    refresh();
}

void ConditionFileBrowserWindow::remove() {
    // remove and copy act on the browser's own state; the window then relists the folder.
    browser_.remove();
    refresh();
}

void ConditionFileBrowserWindow::copy() {
    browser_.copy();
    refresh();
}

}  // namespace tolvik::ui
