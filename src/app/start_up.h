// The program's life cycle around the main window: choosing the database at start-up, choosing
// it again with "環境設定", and the question at the exit.
#pragma once

#include "app/app_state.h"
#include "common/prompter.h"

#include <QString>

#include <functional>

namespace tolvik::app {

// How the database selection dialog was left.
enum class SelectionOutcome {
    Connected,    // "実行": the chosen database is open
    SetupLoaded,  // "読　込": a condition file's set-up and names are in the state, its database not yet open
    Closed,       // "閉じる"
};

// Shows the database selection dialog modally.
using ShowDatabaseSelection = std::function<SelectionOutcome()>;

// Where the settings name no database: the sample database bundled with the program, and a
// CSV file in the home folder when none is named either. Only the state changes: the settings
// file is written at the exit, and only when the user asks for it.
void offerSampleDatabase(AppState& state, const QString& programFolder, const QString& homeFolder);

// How the start-up's selection ended.
enum class StartUpOutcome {
    Ended,            // "閉じる", or no database name: the program ends
    Opened,           // the main window opens on the open database
    OpenedWithSetup,  // and lays out the set-up loaded from a condition file
};

// Shows the selection dialog until the chosen database opens; each failed open is shown with
// the engine's message and the dialog comes back with the names that failed.
StartUpOutcome chooseDatabaseAtStartUp(AppState& state, const ShowDatabaseSelection& showSelection,
                                       Prompter& prompter);

// What the main window does after "環境設定".
struct ChosenAgain {
    bool refill = false;       // fill the window anew from the open database
    bool applySetup = false;   // then put the loaded set-up on it
};

// "環境設定": the selection dialog again. Left by "閉じる", the database used before is opened
// again (a failure is shown, and the window stays, without a database). Left by loading a
// condition file, the database that file names is opened, so that the set-up is laid out on
// its own tables; when it fails to open, the one used before stays.
ChosenAgain chooseDatabaseAgain(AppState& state, const ShowDatabaseSelection& showSelection, Prompter& prompter);

// "閉じる" of the main window: asks whether to save the settings. True when the window is to
// close (Yes, after the settings were written with the two check boxes, or No); false on
// Cancel. A settings file that cannot be written is reported, and the program still ends.
bool confirmExit(AppState& state, Prompter& prompter, const QString& programFolder, bool showSql,
                 bool writeHeader);

}  // namespace tolvik::app
