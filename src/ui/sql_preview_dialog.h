// frmSQLEdit, the SQL preview: the statement a run is about to open, to copy or cancel.
#pragma once

#include "export/export_seams.h"

#include "app/app_state.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmSQLEdit;
}

namespace tolvik::ui {

// Shows AppState's LastSql. "クリップボードにコピー" puts it on the clipboard and goes on;
// "継続" goes on; "ｷｬﾝｾﾙ" sets CancelReq to 1. The last two empty LastSql. The window has no
// close box, and Escape does not close it: it ends by one of its buttons.
class SqlPreviewDialog final : public QDialog {
    Q_OBJECT
public:
    explicit SqlPreviewDialog(AppState& state, QWidget* parent = nullptr);
    ~SqlPreviewDialog() override;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppState& state_;
    std::unique_ptr<Ui::frmSQLEdit> ui_;
};

// The run's preview seam: the dialog, modal, with the normal pointer while it shows.
class DialogSqlPreview final : public exporting::SqlPreview {
public:
    explicit DialogSqlPreview(QWidget* owner) : owner_(owner) {}
    void show(AppState& state) override;

private:
    QWidget* owner_;
};

}  // namespace tolvik::ui
