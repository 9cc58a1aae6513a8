// frmDBsel, the database selection dialog: the database to read and the CSV file to write.
#pragma once

#include "ui/window_context.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmDBsel;
}

namespace tolvik::ui {

// Closes only through its buttons: "実行" once connected, "読　込" once a condition file was
// loaded, "閉じる" (which at start-up ends the program instead). Escape and the window frame
// do nothing.
class DatabaseSelectionDialog final : public QDialog {
    Q_OBJECT
public:
    explicit DatabaseSelectionDialog(WindowContext& context, QWidget* parent = nullptr);
    ~DatabaseSelectionDialog() override;

    // Whether the dialog was left by "閉じる" at start-up, which ends the program.
    bool endsProgram() const { return endsProgram_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseDatabaseFile();
    void chooseCsvFile();
    void connectDatabase();
    void loadConditionFile();
    void leave();

    WindowContext& context_;
    std::unique_ptr<Ui::frmDBsel> ui_;
    bool endsProgram_ = false;
};

}  // namespace tolvik::ui
