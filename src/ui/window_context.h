// What every window is given: the program's state and the seams it reaches the desktop through.
#pragma once

#include "app/app_state.h"
#include "common/file_dialog.h"
#include "common/prompter.h"

#include <QString>

namespace tolvik::ui {

// Owned by the start-up (or by a test); windows keep a reference for their whole life.
struct WindowContext {
    app::AppState& state;
    Prompter& prompter;
    FileDialogs& fileDialogs;
    QString programFolder;  // where the settings file and the sample database are
};

}  // namespace tolvik::ui
