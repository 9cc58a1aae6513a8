// Where the program keeps its settings and finds its companions, built folder by folder.

#include "app/program_places.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

// A scratch tree: root/usr/{bin,share/tolvik,libexec/tolvik} as the package lays them out,
// a folder holding everything (a build folder, a portable copy), the user's home and config.
class ProgramPlacesTest : public testing::Test {
protected:
    QString path(const char* relative) const { return root.filePath(QString::fromUtf8(relative)); }
    void makeFolder(const char* relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void makeFile(const char* relative) {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    app::ProgramPlaces placesOf(const char* programFolder) const {
        return app::programPlaces(path(programFolder), path("home/.config"), path("home"));
    }

    QTemporaryDir root;
};

TEST_F(ProgramPlacesTest, AProgramNotInstalledKeepsEverythingBesideIt) {
    makeFolder("portable");
    const app::ProgramPlaces places = placesOf("portable");
    EXPECT_TRUE(places.settingsBeside);
    EXPECT_EQ(places.settingsFile, path("portable/tolvik.ini"));
    EXPECT_EQ(places.converter, path("portable/XLBRIDGE.EXE"));
    EXPECT_EQ(places.sampleDatabase, path("portable/sample.mdb"));
    EXPECT_EQ(places.workFolder, path("portable"));
    EXPECT_EQ(places.filesFolder, path("portable"));
}

TEST_F(ProgramPlacesTest, AnInstalledProgramTakesTheUsualFoldersAndTheUsersOwnSettings) {
    makeFolder("usr/bin");
    makeFolder("usr/share/tolvik");
    const app::ProgramPlaces places = placesOf("usr/bin");
    EXPECT_FALSE(places.settingsBeside);
    EXPECT_EQ(places.settingsFile, path("home/.config/tolvik/tolvik.ini"));
    EXPECT_EQ(places.converter, path("usr/libexec/tolvik/XLBRIDGE.EXE"));
    EXPECT_EQ(places.sampleDatabase, path("usr/share/tolvik/sample.mdb"));
    EXPECT_EQ(places.workFolder, path("home"));
    EXPECT_EQ(places.filesFolder, path("home"));
}

TEST_F(ProgramPlacesTest, ASettingsFileBesideAnInstalledProgramIsStillItsOwn) {
    makeFolder("usr/bin");
    makeFolder("usr/share/tolvik");
    makeFile("usr/bin/tolvik.ini");
    const app::ProgramPlaces places = placesOf("usr/bin");
    EXPECT_TRUE(places.settingsBeside);
    EXPECT_EQ(places.settingsFile, path("usr/bin/tolvik.ini"));
    EXPECT_EQ(places.workFolder, path("usr/bin"));
    EXPECT_EQ(places.converter, path("usr/libexec/tolvik/XLBRIDGE.EXE"));
}

// A folder the user cannot write (here one that is gone: as root every folder is writable).
TEST_F(ProgramPlacesTest, AProgramInAFolderTheUserCannotWriteKeepsTheSettingsInTheUsersConfig) {
    const app::ProgramPlaces places = placesOf("read-only");
    EXPECT_FALSE(places.settingsBeside);
    EXPECT_EQ(places.settingsFile, path("home/.config/tolvik/tolvik.ini"));
    EXPECT_EQ(places.workFolder, path("home"));
    EXPECT_EQ(places.converter, path("read-only/XLBRIDGE.EXE"));
    EXPECT_EQ(places.sampleDatabase, path("read-only/sample.mdb"));
}

// A bare or relative name goes where the settings are, whatever folder the program was started from.
TEST_F(ProgramPlacesTest, BareAndRelativeNamesAreTakenInTheFilesFolder) {
    makeFolder("portable");
    const struct {
        QString given;
        QString taken;
    } cases[] = {
        {QStringLiteral("月次.csv"), path("portable/月次.csv")},
        {QStringLiteral("出力/月次.csv"), path("portable/出力/月次.csv")},
        {QStringLiteral("/data/月次.csv"), QStringLiteral("/data/月次.csv")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(app::inFilesFolder(c.given, path("portable")), c.taken) << c.given.toStdString();
}

}  // namespace
