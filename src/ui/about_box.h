// The About box opened by the main window's version button.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmVer;
}

namespace tolvik::ui {

// Shows the product name, the version as major.minor.revision and the program's icon.
class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    ~AboutBox() override;

private:
    std::unique_ptr<Ui::frmVer> ui_;
};

}  // namespace tolvik::ui
