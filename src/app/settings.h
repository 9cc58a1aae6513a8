#pragma once

// The settings file beside the program (tolvik.ini) read into AppState and written back from it.

#include "app/app_state.h"
#include "common/result.h"

#include <QString>

namespace tolvik {

// The folder that holds the running program: the settings file and the converter live there.
// Needs the application object.
QString programFolder();

// "tolvik.ini" in the program's folder.
QString settingsFilePath(const QString& programFolder);

// Reads every setting into state, each missing or malformed one taking its default; nothing
// is reported. The converter path is kept only when the converter is there (a file that is not
// empty); the default one, beside the program, is then written into the file at once.
void loadSettings(AppState& state, const QString& programFolder);

// Writes the settings back: the environment section always, the converter section only when
// a converter is available (its path itself is never written here). Other contents of the
// file stay. The file is replaced atomically; a failure comes back as an Error and leaves the
// old file untouched.
Result<void> saveSettings(const AppState& state, const QString& programFolder);

}  // namespace tolvik
