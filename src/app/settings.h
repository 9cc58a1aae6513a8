#pragma once

// The settings file (tolvik.ini, beside the program or the user's own: see program_places.h)
// read into AppState and written back from it.

#include "app/app_state.h"
#include "common/result.h"

#include <QString>

namespace tolvik::app {

// The folder that holds the running program, from which its settings file, converter and
// sample database are found. Needs the application object.
QString programFolder();

// Where the program in that folder keeps "tolvik.ini".
QString settingsFilePath(const QString& programFolder);

// Reads every setting into state, each missing or malformed one taking its default; nothing
// is written. The converter is the one the file names while it is there (a file that is not
// empty), else the program's own (see ProgramPlaces) when it is there, a named one that is gone
// said in the answer, for the status line ("" when there is nothing to say); the program's own
// is never written into the file.
QString loadSettings(AppState& state, const QString& programFolder);

// Writes the settings back: the environment section always, the converter section only when
// a converter is available (its path itself is never written here), the folders chosen for
// linked tables' back-ends in a section of their own when there are any. Other contents of the
// file stay. The file is replaced atomically; a failure comes back as an Error and leaves the
// old file untouched. The user's own settings file is created, with its folder, by the first save.
Result<void> saveSettings(const AppState& state, const QString& programFolder);

}  // namespace tolvik::app
