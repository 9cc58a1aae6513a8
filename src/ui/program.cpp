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
    app::loadSettings(state_, context_.programFolder);
    app::offerSampleDatabase(state_, context_.programFolder, homeFolder);
    const app::StartUpOutcome started = app::chooseDatabaseAtStartUp(
        state_, [this] { return showDatabaseSelection(context_, nullptr); }, context_.prompter);
    if (started == app::StartUpOutcome::Ended) return false;
    mainWindow_ = std::make_unique<MainWindow>(context_, desktop_);
    if (started == app::StartUpOutcome::OpenedWithSetup) mainWindow_->PTN_SET();
    mainWindow_->show();
    return true;
}

}  // namespace tolvik::ui
