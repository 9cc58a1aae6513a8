// frmRead, the condition file browser, in load or save mode.
#pragma once

#include "condfile/condition_browser.h"
#include "ui/window_context.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmRead;
}

namespace tolvik::ui {

// Shows the condition file browser modally over the owner, in the mode that CondFileMode
// holds (1 load, 2 save): what the main window's "保　存" and "読　込" and the database
// selection dialog's "読　込" call. CondFileMode is 0 afterwards when nothing was loaded
// or saved.
void showConditionFileBrowser(WindowContext& context, QWidget* owner);

class ConditionFileBrowserWindow final : public QDialog {
    Q_OBJECT
public:
    explicit ConditionFileBrowserWindow(WindowContext& context, QWidget* parent = nullptr);
    ~ConditionFileBrowserWindow() override;

    // Reads the folder's files again and shows them.
    void File_View();

    // Escape and the window frame leave like "閉じる".
    void reject() override;

private:
    void refresh();
    void chooseDrive(int index);
    void chooseFolder(int row);
    void pickFile(int row);
    void chooseTypedName();
    void execute();
    void makeFolder();
    void remove();
    void copy();

    WindowContext& context_;
    std::unique_ptr<Ui::frmRead> ui_;
    condfile::ConditionFileBrowser browser_;
    QList<QString> drives_;
};

}  // namespace tolvik::ui
