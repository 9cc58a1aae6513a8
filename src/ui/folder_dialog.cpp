// The folder dialog: a folder list to choose the parent and a box for the new folder's name.

#include "ui/folder_dialog.h"

#include "condfile/condition_browser.h"
#include "condfile/folder_lists.h"
#include "ui/focus_colouring.h"
#include "ui/folder_widgets.h"
#include "ui/form_conventions.h"
#include "ui/key_hooks.h"
#include "ui_frmDir.h"

#include <QDir>

namespace tolvik::ui {

FolderDialog::FolderDialog(WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context), ui_(std::make_unique<Ui::frmDir>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    prepareForm(this);
    installFocusColouring({ui_->txtDir});
    onEnterKey(ui_->txtDir, [this] { ui_->cmdGo->setFocus(); });
    for (QPushButton* button : {ui_->cmdGo, ui_->cmdEnd}) button->setAutoDefault(false);

    // Choosing a drive and activating a folder both go through showFolder, which refuses a folder
    // it cannot list.
    connect(ui_->drvDrive, &QComboBox::activated, this,
            [this](int index) { showFolder(pathAt(*ui_->drvDrive, index)); });
    connect(ui_->dirDir, &QListWidget::activated, this,
            [this](const QModelIndex& index) { showFolder(pathAt(*ui_->dirDir, index.row())); });
    connect(ui_->cmdGo, &QPushButton::clicked, this, &FolderDialog::makeFolder);
    connect(ui_->cmdEnd, &QPushButton::clicked, this, &FolderDialog::reject);

    // The drive list is read once, here, and each showFolder redraws the combo from it.
    drives_ = condfile::driveRoots(QDir::homePath());
    const QString& start = context_.state.WorkFolder;
    // The dialog starts in the work folder when it can be listed, and otherwise in the home
    // folder.
    showFolder(condfile::canList(start) ? start : QDir::homePath());
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

FolderDialog::~FolderDialog() = default;

void FolderDialog::showFolder(const QString& folder) {
    ui_->lblMsg->clear();
    // For a folder that cannot be listed, only the message changes: folder_ and both lists keep
    // the previous folder.
    if (!condfile::canList(folder)) {
        ui_->lblMsg->setText(QStringLiteral("フォルダ %1 を開けません").arg(folder));
        return;
    }
    // The cleaned path is stored, so makeFolder creates the new folder inside the folder on show.
    folder_ = condfile::cleanFolder(folder);
    showDrives(*ui_->drvDrive, drives_, folder_);
    showFolders(*ui_->dirDir, folder_);
}

void FolderDialog::makeFolder() {
    // No refusal means the folder was made, and the dialog accepts. An empty refusal text leaves
    // the status line blank and the focus where it was, while any other text puts the focus back
    // in the name box.
    const auto refused = condfile::makeFolder(folder_, ui_->txtDir->text(), context_.state, context_.prompter);
    if (!refused) {
        accept();
        return;
    }
    ui_->lblMsg->setText(*refused);
    if (!refused->isEmpty()) ui_->txtDir->setFocus();
}

}  // namespace tolvik::ui
