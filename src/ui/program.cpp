// Starting the program's windows.

#include "ui/program.h"

#include "app/settings.h"
#include "app/start_up.h"
#include "ui/condition_file_browser.h"
#include "ui/database_selection_dialog.h"

namespace tolvik::ui {

Program::Program(const QString& programFolder, Prompter& prompter, FileDialogs& fileDialogs,
                 const DesktopSeams& desktop)
    : context_{state_, prompter, fileDialogs, programFolder, {}}, desktop_(desktop) {
    context_.loadConditionFile = [this](QWidget* owner) { showConditionFileBrowser(context_, owner); };
}

bool Program::start(const QString& homeFolder) {
    loadSettings(state_, context_.programFolder);
    offerSampleDatabase(state_, context_.programFolder, homeFolder);
    const auto showSelection = [this] {
        DatabaseSelectionDialog dialog(context_);
        dialog.exec();
        return !dialog.endsProgram();
    };
    if (!chooseDatabaseAtStartUp(state_, showSelection, context_.prompter)) return false;
    mainWindow_ = std::make_unique<MainWindow>(context_, desktop_);
    mainWindow_->show();
    return true;
}

}  // namespace tolvik::ui
