// The SQL preview.

#include "ui/sql_preview_dialog.h"

#include "ui/form_conventions.h"
#include "ui/pointer_lift.h"
#include "ui_frmSQLEdit.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>

namespace tolvik::ui {

SqlPreviewDialog::SqlPreviewDialog(AppState& state, QWidget* parent)
    : QDialog(parent), state_(state), ui_(std::make_unique<Ui::frmSQLEdit>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    prepareForm(this);
    ui_->lblSql->setText(state_.LastSql);
    for (QPushButton* button : {ui_->cmdOk, ui_->cmdCan, ui_->cmdCancel}) button->setAutoDefault(false);
    connect(ui_->cmdOk, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(state_.LastSql);
        accept();
    });
    connect(ui_->cmdCan, &QPushButton::clicked, this, [this] {
        state_.LastSql.clear();
        accept();
    });
    connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] {
        state_.LastSql.clear();
        state_.CancelReq = 1;
        accept();
    });
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

SqlPreviewDialog::~SqlPreviewDialog() = default;

void SqlPreviewDialog::reject() {}

void SqlPreviewDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

void DialogSqlPreview::show(AppState& state) {
    const PointerLift normalPointer;
    SqlPreviewDialog dialog(state, owner_);
    dialog.exec();
}

}  // namespace tolvik::ui
