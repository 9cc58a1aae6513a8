// The desktop program's file dialog: Qt's, set up from a FileDialogRequest.
#pragma once

#include "common/file_dialog.h"

class QFileDialog;

namespace tolvik::ui {

// Sets the dialog up as the request asks: title, type list with the first entry chosen,
// starting folder and name, and open or save by the options.
void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, const QString& filesFolder);

// Shows the dialog over the window the user works in.
class QtFileDialogs final : public FileDialogs {
public:
    // Bare names and empty boxes start in `filesFolder` (ProgramPlaces::filesFolder).
    explicit QtFileDialogs(QString filesFolder) : filesFolder_(std::move(filesFolder)) {}

    QString Dlg_FileOpen(const FileDialogRequest& request) override;

private:
    QString filesFolder_;
};

}  // namespace tolvik::ui
