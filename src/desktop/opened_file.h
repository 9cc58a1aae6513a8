#pragma once

// A file the desktop starts the program on: a double-click, "Open with", `tolvik FILE`.

#include "app/app_state.h"

#include <QString>

namespace tolvik::desktop {

struct OpenedFile {
    // A condition file's set-up is in the state, as loading it from the selection dialog
    // leaves it: its database is opened next and the set-up laid out on the main window.
    bool setupLoaded = false;
    // Why the file cannot be used, for the selection dialog's status line; "" when it can.
    QString reason;
};

// A condition file (".tkd", in any case) is read into the state as the condition file browser
// reads it; any other file is taken as the database to choose, the CSV file staying as
// remembered. A file that is missing, a database that is no Access file and a condition file
// that cannot be read leave the state as it was and give the reason.
OpenedFile takeOpenedFile(app::AppState& state, const QString& path);

}  // namespace tolvik::desktop
