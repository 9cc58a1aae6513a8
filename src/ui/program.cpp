// Starting the program's windows.

#include "ui/program.h"

#include "app/settings.h"
#include "app/start_up.h"
#include "desktop/opened_file.h"
#include "ui/database_selection_dialog.h"

#include <utility>

namespace tolvik::ui {

Program::Program(const QString& programFolder, Prompter& prompter, FileDialogs& fileDialogs,
                 const DesktopSeams& desktop)
    : context_{state_, prompter, fileDialogs, programFolder}, desktop_(desktop) {}

// Runs in this order: settings, the opened file, the sample offer, the database selection, then
// the window.
bool Program::start(const QString& homeFolder, const QString& openedFile) {
    const QString settingsNote = app::loadSettings(state_, context_.programFolder);
    desktop::OpenedFile opened;
    // The opened file is read before the selection so that its reason and its loaded set-up reach
    // the first selection shown.
    if (!openedFile.isEmpty()) opened = desktop::takeOpenedFile(state_, openedFile);
    app::offerSampleDatabase(state_, context_.programFolder, homeFolder);
    const app::StartUpOutcome started = app::chooseDatabaseAtStartUp(
        state_,
        [this, &opened] {
            // std::exchange lets the loaded set-up and the reason count once. If the lambda is
            // called again, the selection shows as usual with no reason.
            if (std::exchange(opened.setupLoaded, false)) return app::SelectionOutcome::SetupLoaded;
            return showDatabaseSelection(context_, nullptr, std::exchange(opened.reason, {}));
        },
        context_.prompter);
    // When the user ended the program, no window is made and the caller gets false.
    if (started == app::StartUpOutcome::Ended) return false;
    mainWindow_ = std::make_unique<MainWindow>(context_, desktop_);
    if (!settingsNote.isEmpty()) mainWindow_->showStatus(settingsNote);
    // The loaded set-up is put on the window before it is shown.
    if (started == app::StartUpOutcome::OpenedWithSetup) mainWindow_->PTN_SET();
    mainWindow_->show();
    return true;
}

}  // namespace tolvik::ui
