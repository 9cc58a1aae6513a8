// The desktop program's start: settings, the database selection, then the main window.
#pragma once

#include "app/app_state.h"
#include "common/file_dialog.h"
#include "common/prompter.h"
#include "ui/main_window.h"
#include "ui/window_context.h"

#include <QString>

#include <memory>

namespace tolvik::ui {

// The program's state and windows, started as the program starts them; the program itself
// hands in the desktop's own seams, a test scripted ones. The seams outlive the program.
class Program {
public:
    Program(const QString& programFolder, Prompter& prompter, FileDialogs& fileDialogs, const DesktopSeams& desktop);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Reads the settings beside the program (the sample database offered where they name
    // none), shows the database selection until a database opens, then the main window.
    // False when the user ends the program at the selection instead. A file the program was
    // started on comes first: a database is offered in the selection, a condition file's
    // set-up is loaded as the selection's "読　込" loads it, and a file that cannot be used
    // leaves the selection as it would be, saying why on its status line.
    bool start(const QString& homeFolder, const QString& openedFile = {});

    app::AppState& state() { return state_; }
    // After a start that answered true.
    MainWindow& mainWindow() { return *mainWindow_; }

private:
    app::AppState state_;
    WindowContext context_;
    DesktopSeams desktop_;
    std::unique_ptr<MainWindow> mainWindow_;
};

}  // namespace tolvik::ui
