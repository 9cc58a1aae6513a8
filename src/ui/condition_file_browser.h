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

// How the browser was left: with the chosen file loaded into the state, with the state saved,
// or by "閉じる" (Escape, the window frame) with nothing loaded or saved.
enum class BrowserOutcome { Loaded, Saved, Closed };

// Shows the condition file browser modally over the owner: what the main window's "保　存"
// and "読　込" and the database selection dialog's "読　込" call.
BrowserOutcome showConditionFileBrowser(WindowContext& context, condfile::BrowserMode mode, QWidget* owner);

class ConditionFileBrowserWindow final : public QDialog {
    Q_OBJECT
public:
    ConditionFileBrowserWindow(WindowContext& context, condfile::BrowserMode mode, QWidget* parent = nullptr);
    ~ConditionFileBrowserWindow() override;

    // Reads the folder's files again and shows them.
    void File_View();

    // Once the window has closed.
    BrowserOutcome outcome() const;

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
