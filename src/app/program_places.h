#pragma once

// Where a run keeps its settings and finds what came with the program: beside the program in a
// build folder or a portable copy, in the usual folders of the system once installed.

#include <QString>

namespace tolvik::app {

struct ProgramPlaces {
    QString settingsFile;    // tolvik.ini
    bool settingsBeside = false;  // the settings file is the program's, not the user's
    QString converter;       // the converter's path when the settings name none
    QString sampleDatabase;  // offered when the settings name no database
    QString workFolder;      // the condition files' folder when the settings name none
    // The folder the settings live beside, the user's own: a bare or relative file name
    // (the CSV file) is taken in it, and the file dialogs start in it; never the install folder.
    QString filesFolder;
};

// An installed program finds its data folder (share/tolvik) beside its own folder (bin); it then
// takes the converter from libexec and the sample from the data folder, else both beside it.
// The settings stay beside the program where tolvik.ini already is, or where the program is not
// installed and its folder is writable; otherwise they are configHome/tolvik/tolvik.ini, and the
// condition files' folder and the files folder are the home folder instead of the program's.
ProgramPlaces programPlaces(const QString& programFolder, const QString& configHome, const QString& homeFolder);

// The same for the user running the program ($XDG_CONFIG_HOME or ~/.config, and $HOME).
ProgramPlaces programPlaces(const QString& programFolder);

// A file name as the user gave it, taken in the files folder of the program in programFolder
// when it is bare or relative; an absolute name, and an empty one, as it is.
QString inFilesFolder(const QString& name, const QString& programFolder);

}  // namespace tolvik::app
