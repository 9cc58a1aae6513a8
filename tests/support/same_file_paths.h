// Paths that name one file in different ways, and the settings file beside tolvik-cli.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace tolvik::test {

struct NamedPath {
    std::string what;
    QString path;
};

// The file's own path, a hard link to it, a path through "..", and a symbolic link to it; the
// links are made in `folder`, beside nothing else of that name.
inline std::vector<NamedPath> pathsToSameFile(const QString& file, const QString& folder) {
    const QDir dir(folder);
    const QString hardLink = dir.filePath(QStringLiteral("hard-link.csv"));
    const QString symbolicLink = dir.filePath(QStringLiteral("symbolic-link.csv"));
    EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()), 0);
    EXPECT_TRUE(QFile::link(file, symbolicLink));
    EXPECT_TRUE(dir.mkpath(QStringLiteral("sub")));
    const QFileInfo info(file);
    return {{"the file itself", file},
            {"a hard link", hardLink},
            {"a path through ..", dir.filePath(QStringLiteral("sub/../")) + QDir(folder).relativeFilePath(info.absoluteFilePath())},
            {"a symbolic link", symbolicLink}};
}

// tolvik.ini beside the built tolvik-cli for as long as this lives: the one found there, or
// an empty one made for the test and removed after it.
class SettingsBesideCli {
public:
    SettingsBesideCli() {
        if (QFile::exists(path)) return;
        QFile file(path);
        made_ = file.open(QIODevice::WriteOnly) && file.write("[環境設定]\r\n") > 0;
        EXPECT_TRUE(made_);
    }
    ~SettingsBesideCli() {
        if (made_) QFile::remove(path);
    }
    SettingsBesideCli(const SettingsBesideCli&) = delete;
    SettingsBesideCli& operator=(const SettingsBesideCli&) = delete;

    const QString path = QStringLiteral(TOLVIK_BINARY_DIR "/src/cli/tolvik.ini");

private:
    bool made_ = false;
};

}  // namespace tolvik::test
