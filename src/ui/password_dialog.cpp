// The password dialog: a masked entry whose text is handed over once and then wiped.

#include "ui/password_dialog.h"

#include "ui/focus_colouring.h"
#include "ui/form_conventions.h"
#include "ui/key_hooks.h"
#include "ui_frmPassword.h"

#include <QFileInfo>

namespace tolvik::ui {

PasswordDialog::PasswordDialog(const QString& database, bool again, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmPassword>()) {
    ui_->setupUi(this);
    // With CustomizeWindowHint, only the title bar is drawn and it has no close button, so the
    // dialog is ended through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    prepareForm(this);
    installFocusColouring({ui_->txtPassword});
    // Enter in the entry only moves the focus to OK, so a second Enter or a click is needed to
    // accept. Any other key clears the message that says the last password was wrong.
    onEnterKey(ui_->txtPassword, [this] { ui_->cmdOk->setFocus(); });
    onOtherKey(ui_->txtPassword, [this] { ui_->lblMsg->clear(); });
    // With auto-default off, Enter in the entry does not press a button through the dialog's
    // default-button handling.
    for (QPushButton* button : {ui_->cmdOk, ui_->cmdCancel}) button->setAutoDefault(false);
    connect(ui_->cmdOk, &QPushButton::clicked, this, &PasswordDialog::accept);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, &PasswordDialog::reject);

    ui_->lblDatabase->setText(
        QStringLiteral("データベース「%1」はパスワードで保護されています。").arg(QFileInfo(database).fileName()));
    if (again) ui_->lblMsg->setText(QStringLiteral("パスワードが違います。もう一度入力してください"));
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

// Wipes the entry on every way out, also after キャンセル, when takePassword() was never called.
PasswordDialog::~PasswordDialog() { takePassword(); }

// The text is copied into the Password before the entry is cleared, so a second call returns an
// empty password.
Password PasswordDialog::takePassword() {
    Password typed(ui_->txtPassword->text());
    ui_->txtPassword->clear();
    return typed;
}

std::optional<Password> askDatabasePassword(const QString& database, bool again, QWidget* owner) {
    PasswordDialog dialog(database, again, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.takePassword();
}

}  // namespace tolvik::ui
