// frmDir, the folder dialog of the condition file browser: makes a folder.
#pragma once

#include "ui/window_context.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmDir;
}

namespace tolvik::ui {

// Opens at WorkFolder and leaves WorkFolder at the new folder once it is made.
class FolderDialog final : public QDialog {
    Q_OBJECT
public:
    explicit FolderDialog(WindowContext& context, QWidget* parent = nullptr);
    ~FolderDialog() override;

private:
    void showFolder(const QString& folder);
    void makeFolder();

    WindowContext& context_;
    std::unique_ptr<Ui::frmDir> ui_;
    QList<QString> drives_;
    QString folder_;
};

}  // namespace tolvik::ui
