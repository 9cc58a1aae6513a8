// What every window is given: the program's state and the seams it reaches the desktop through.
#pragma once

#include "app/app_state.h"
#include "common/file_dialog.h"
#include "common/prompter.h"

#include <QString>

#include <functional>

class QWidget;

namespace tolvik::ui {

// Owned by the start-up (or by a test); windows keep a reference for their whole life.
struct WindowContext {
    AppState& state;
    Prompter& prompter;
    FileDialogs& fileDialogs;
    QString programFolder;  // where the settings file and the sample database are
    // Shows the condition file browser over the owner to load a file (CondFileMode 1 before,
    // still 1 after a load). Empty while the program has no browser.
    std::function<void(QWidget* owner)> loadConditionFile;
};

}  // namespace tolvik::ui
