// The About box.

#include "ui/about_box.h"

#include "app/version.h"
#include "ui/form_conventions.h"
#include "ui/look.h"
#include "ui_frmVer.h"

namespace tolvik::ui {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::frmVer>()) {
    // ui_ is already built by the initialiser, so setupUi can fill it here.
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui_->imgIcon->setPixmap(programIcon().pixmap(64, 64));
    ui_->lblVersion->setText(QStringLiteral("Version ") + app::fullVersionText());
    connect(ui_->cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    prepareForm(this);
    // The size is fixed after prepareForm, so it is measured on the prepared form, and the
    // centring uses it.
    setFixedSize(sizeHint());
    Frm_Center(*this);
}

AboutBox::~AboutBox() = default;

}  // namespace tolvik::ui
