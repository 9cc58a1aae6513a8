// Telling an installed program from one that keeps everything beside it.

#include "app/program_places.h"

#include "app/install_dirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tolvik::app {

namespace {

const QString kSettingsFileName = QStringLiteral("tolvik.ini");

QString inFolder(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// Relative to the program's folder, cleaned so that messages and the settings show a plain path.
QString companionFolder(const QString& programFolder, const char* relativeFolder) {
    return QDir::cleanPath(inFolder(programFolder, QString::fromUtf8(relativeFolder)));
}

}  // namespace

ProgramPlaces programPlaces(const QString& programFolder, const QString& configHome, const QString& homeFolder) {
    const QString dataFolder = companionFolder(programFolder, kDataFolderFromPrograms);
    // Whether the program is installed depends only on whether the data folder exists beside its
    // folder.
    const bool installed = QFileInfo(dataFolder).isDir();
    const QString beside = inFolder(programFolder, kSettingsFileName);

    ProgramPlaces places;
    // An existing tolvik.ini beside the program wins even when installed. Otherwise the file is
    // beside only when the program is uninstalled and its folder is writable. A writable build
    // folder without the file keeps it beside; an installed program without it uses
    // configHome/tolvik/tolvik.ini.
    places.settingsBeside = QFileInfo::exists(beside) || (!installed && QFileInfo(programFolder).isWritable());
    places.settingsFile = places.settingsBeside
        ? beside
        : inFolder(inFolder(configHome, QStringLiteral("tolvik")), kSettingsFileName);
    places.filesFolder = places.settingsBeside ? programFolder : homeFolder;
    // The condition files' folder starts where the user's files are.
    places.workFolder = places.filesFolder;
    const QString converterFolder =
        installed ? companionFolder(programFolder, kConverterFolderFromPrograms) : programFolder;
    places.converter = inFolder(converterFolder, QStringLiteral("XLBRIDGE.EXE"));
    places.sampleDatabase = inFolder(installed ? dataFolder : programFolder, QStringLiteral("sample.mdb"));
    return places;
}

ProgramPlaces programPlaces(const QString& programFolder) {
    return programPlaces(programFolder, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                         QDir::homePath());
}

QString inFilesFolder(const QString& name, const QString& programFolder) {
    // Relative names are joined to the files folder; for example, out.csv becomes
    // filesFolder/out.csv. The folders are worked out again from the file system on every call.
    if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
    return QDir(programPlaces(programFolder).filesFolder).filePath(name);
}

}  // namespace tolvik::app
