// frmExtend, the extended field settings dialog: aggregate functions and column names for
// output items, on copies of the main window's two field lists.
#pragma once

#include "query/extend_editor.h"

#include <QDialog>

#include <memory>

class QListWidget;

namespace Ui {
class frmExtend;
}

namespace tolvik::ui {

// Opened on the main window's lists; lists() gives them back to be written to the main
// window however the dialog was left ("閉じる" is its only way out, and there is no way to
// discard the changes as a whole).
class ExtendDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ExtendDialog(query::FieldLists lists, QWidget* parent = nullptr);
    ~ExtendDialog() override;

    query::FieldLists lists() const { return editor_.lists(); }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Copies what the user chose in the lists and the editing area into the editor, runs the
    // step, and shows the editor again.
    void apply(const std::function<void(query::ExtendEditor&)>& step);
    void readControls();
    void showEditor();

    std::unique_ptr<Ui::frmExtend> ui_;
    query::ExtendEditor editor_;
};

}  // namespace tolvik::ui
