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

// Shows the Excel conversion dialog modally over the owner for a CSV file: what the main window
// calls for the file a run has just written, after "Excel に変換".
void showExcelConversion(WindowContext& context, desktop::Launcher& launcher, const QString& csvFile,
                         QWidget* owner);

class ExcelConversionDialog final : public QDialog {
    Q_OBJECT
public:
    ExcelConversionDialog(WindowContext& context, desktop::Launcher& launcher, const QString& csvFile,
                          QWidget* parent = nullptr);
    ~ExcelConversionDialog() override;

    // Escape and the window frame close the dialog like "閉じる", except while the converter runs.
    void reject() override;

protected:
    // While the converter runs, a close (the desktop's log-out) waits for it to end.
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseWorkbook();
    void convert();
    void waitForConverter();

    WindowContext& context_;
    desktop::Launcher& launcher_;
    QString csvFile_;
    std::unique_ptr<Ui::frmProp> ui_;
    bool converting_ = false;
    bool closeAsked_ = false;
};

}  // namespace tolvik::ui
