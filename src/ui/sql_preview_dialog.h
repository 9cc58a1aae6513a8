// frmSQLEdit, the SQL preview: the statement a run is about to open, to copy or cancel.
#pragma once

#include "export/export_seams.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmSQLEdit;
}

namespace tolvik::ui {

// Shows the statement in a box of fixed size, wrapped at blanks or, in a long name, at any
// character, scrolled when it is longer than the box. "クリップボードにコピー" puts it on the
// clipboard and goes on (the dialog is accepted); "継続" goes on; "ｷｬﾝｾﾙ" rejects the dialog.
// The window has no close box, and Escape does not close it: it ends by one of its buttons.
class SqlPreviewDialog final : public QDialog {
    Q_OBJECT
public:
    explicit SqlPreviewDialog(const QString& sql, QWidget* parent = nullptr);
    ~SqlPreviewDialog() override;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::frmSQLEdit> ui_;
};

// The run's preview seam: the dialog, modal, with the normal pointer while it shows.
class DialogSqlPreview final : public exporting::SqlPreview {
public:
    explicit DialogSqlPreview(QWidget* owner) : owner_(owner) {}
    exporting::PreviewAnswer show(const QString& sql) override;

private:
    QWidget* owner_;
};

}  // namespace tolvik::ui
