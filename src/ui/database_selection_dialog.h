// frmDBsel, the database selection dialog: the database to read and the CSV file to write.
#pragma once

#include "app/start_up.h"
#include "ui/window_context.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmDBsel;
}

namespace tolvik::ui {

// Shows the database selection dialog modally over the owner (none at start-up), with `status`
// on its status line.
app::SelectionOutcome showDatabaseSelection(WindowContext& context, QWidget* owner, const QString& status = {});

// Closes only through its buttons: "実行" once connected, "読　込" once a condition file was
// loaded, "閉じる" (what it means is the caller's: at start-up the program ends). Escape and
// the window frame do nothing.
class DatabaseSelectionDialog final : public QDialog {
    Q_OBJECT
public:
    explicit DatabaseSelectionDialog(WindowContext& context, QWidget* parent = nullptr, const QString& status = {});
    ~DatabaseSelectionDialog() override;

    // How the dialog was left, once it has closed.
    app::SelectionOutcome outcome() const { return outcome_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseDatabaseFile();
    void chooseCsvFile();
    void connectDatabase();
    void loadConditionFile();
    void leave(app::SelectionOutcome outcome);

    WindowContext& context_;
    std::unique_ptr<Ui::frmDBsel> ui_;
    app::SelectionOutcome outcome_ = app::SelectionOutcome::Closed;
};

}  // namespace tolvik::ui
