// Qt's file dialog behind the FileDialogs seam.

#include "ui/qt_file_dialogs.h"

#include "ui/message_box_prompter.h"

#include <QFileDialog>

namespace tolvik::ui {

namespace {

// "Access MDB(*.mdb)" with "*.mdb" becomes "Access MDB(*.mdb) (*.mdb)"; the dialog shows only
// the description, as the caller wrote it.
QString nameFilter(const FileFilter& filter) {
    // The pattern goes in parentheses after the description so that Qt filters by it.
    // HideNameFilterDetails, set below, keeps the parentheses from showing.
    return filter.description + QStringLiteral(" (") + matchingPattern(filter.pattern) + QLatin1Char(')');
}

}  // namespace

void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, const QString& filesFolder) {
    dialog.setWindowTitle(request.title);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileFilter& filter : request.filters) filters << nameFilter(filter);
    dialog.setNameFilters(filters);
    // A filter is chosen only when the list has one, since front() on an empty list is undefined.
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());

    // OverwritePrompt wins over FileMustExist: a save dialog accepts any name typed. FileMustExist
    // is honoured only in the open mode.
    if (request.options.testFlag(FileDialogOption::OverwritePrompt)) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.options.testFlag(FileDialogOption::FileMustExist) ? QFileDialog::ExistingFile
                                                                                    : QFileDialog::AnyFile);
    }

    // fileDialogStart splits the current path into a folder and a name; filesFolder is passed for
    // bare names and empty paths.
    const FileDialogStart start = fileDialogStart(request.currentPath, filesFolder);
    dialog.setDirectory(start.folder);
    dialog.selectFile(start.fileName);
}

QString QtFileDialogs::Dlg_FileOpen(const FileDialogRequest& request) {
    QFileDialog dialog(activeOwner());
    configureFileDialog(dialog, request, filesFolder_);
    // Cancel and an empty selection both return an empty string, which callers read as no file
    // chosen.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace tolvik::ui
