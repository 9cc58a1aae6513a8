// frmProp, the Excel conversion dialog: the converter's settings, its run and the workbook.
#pragma once

#include "desktop/launcher.h"
#include "ui/window_context.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmProp;
}

namespace tolvik::ui {

// Shows the Excel conversion dialog modally over the owner for the state's CSV file: what
// the main window calls after a successful export for "Excel に変換".
void showExcelConversion(WindowContext& context, desktop::Launcher& launcher, QWidget* owner);

class ExcelConversionDialog final : public QDialog {
    Q_OBJECT
public:
    ExcelConversionDialog(WindowContext& context, desktop::Launcher& launcher, QWidget* parent = nullptr);
    ~ExcelConversionDialog() override;

    // Escape and the window frame close the dialog like "閉じる", except while the converter runs.
    void reject() override;

private:
    void chooseWorkbook();
    void convert();
    void waitForConverter();

    WindowContext& context_;
    desktop::Launcher& launcher_;
    std::unique_ptr<Ui::frmProp> ui_;
    bool converting_ = false;
};

}  // namespace tolvik::ui
