// Starting the program's windows.

#include "ui/program.h"

#include "app/settings.h"
#include "app/start_up.h"
#include "ui/database_selection_dialog.h"

namespace tolvik::ui {

Program::Program(const QString& programFolder, Prompter& prompter, FileDialogs& fileDialogs,
                 const DesktopSeams& desktop)
    : context_{state_, prompter, fileDialogs, programFolder}, desktop_(desktop) {}

bool Program::start(const QString& homeFolder) {
    loadSettings(state_, context_.programFolder);
    offerSampleDatabase(state_, context_.programFolder, homeFolder);
    const StartUpOutcome started = chooseDatabaseAtStartUp(
        state_, [this] { return showDatabaseSelection(context_, nullptr); }, context_.prompter);
    if (started == StartUpOutcome::Ended) return false;
    mainWindow_ = std::make_unique<MainWindow>(context_, desktop_);
    if (started == StartUpOutcome::OpenedWithSetup) mainWindow_->PTN_SET();
    mainWindow_->show();
    return true;
}

}  // namespace tolvik::ui
