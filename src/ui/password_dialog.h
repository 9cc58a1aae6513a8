// frmPassword: asks for the password of a database protected by one.
#pragma once

#include "common/password.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class frmPassword;
}

namespace tolvik::ui {

// A masked entry with "OK" and "キャンセル". The typed password never leaves the dialog but
// through takePassword(), and the entry is emptied when the dialog goes.
class PasswordDialog final : public QDialog {
    Q_OBJECT
public:
    // `again`: the password typed before was wrong, which the status line says.
    PasswordDialog(const QString& database, bool again, QWidget* parent = nullptr);
    ~PasswordDialog() override;

    // The typed password; the entry is emptied.
    Password takePassword();

private:
    std::unique_ptr<Ui::frmPassword> ui_;
};

// Shows the dialog modally over `owner`: the typed password after "OK", nothing after
// "キャンセル".
std::optional<Password> askDatabasePassword(const QString& database, bool again, QWidget* owner);

}  // namespace tolvik::ui
