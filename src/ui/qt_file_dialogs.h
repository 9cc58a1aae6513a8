// The desktop program's file dialog: Qt's, set up from a FileDialogRequest.
#pragma once

#include "common/file_dialog.h"

class QFileDialog;

namespace tolvik::ui {

// Sets the dialog up as the request asks: title, type list with the first entry chosen,
// starting folder and name, and open or save by the options.
void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, const QString& programFolder);

// Shows the dialog over the window the user works in.
class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QString programFolder) : programFolder_(std::move(programFolder)) {}

    QString Dlg_FileOpen(const FileDialogRequest& request) override;

private:
    QString programFolder_;
};

}  // namespace tolvik::ui
