// The SQL preview.

#include "ui/sql_preview_dialog.h"

#include "ui/form_conventions.h"
#include "ui/pointer_lift.h"
#include "ui/termination_signals.h"
#include "ui_frmSQLEdit.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>

namespace tolvik::ui {

SqlPreviewDialog::SqlPreviewDialog(const QString& sql, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmSQLEdit>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    prepareForm(this);
    ui_->lblSql->setPlainText(sql);
    for (QPushButton* button : {ui_->cmdOk, ui_->cmdCan, ui_->cmdCancel}) button->setAutoDefault(false);
    connect(ui_->cmdOk, &QPushButton::clicked, this, [this, sql] {
        QGuiApplication::clipboard()->setText(sql);
        accept();
    });
    connect(ui_->cmdCan, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The statement can be read and scrolled from the keyboard too, but the dialog opens, as
    // it always has, on its first button.
    ui_->cmdOk->setFocus();
    // A long statement wraps and scrolls inside the box; it never widens the window.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

SqlPreviewDialog::~SqlPreviewDialog() = default;

void SqlPreviewDialog::reject() {}

void SqlPreviewDialog::closeEvent(QCloseEvent* event) { closeOnlyWhenEnding(*this, *event); }

exporting::PreviewAnswer DialogSqlPreview::show(const QString& sql) {
    const PointerLift normalPointer;
    SqlPreviewDialog dialog(sql, owner_);
    return dialog.exec() == QDialog::Accepted ? exporting::PreviewAnswer::GoOn : exporting::PreviewAnswer::Cancel;
}

}  // namespace tolvik::ui
