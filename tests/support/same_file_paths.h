// Paths that name one file in different ways, and a tolvik-cli with a settings file of its own.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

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

// A copy of the built tolvik-cli in a folder of its own, with an empty tolvik.ini beside it:
// the settings file the copy reads is this test's alone, while other tests run the built
// program at the same time. A hard link where the file system allows it, else a copy.
struct CliInOwnFolder {
    CliInOwnFolder() {
        const QString built = QStringLiteral(TOLVIK_BINARY_DIR "/src/cli/tolvik-cli");
        EXPECT_TRUE(folder.isValid());
        EXPECT_TRUE(::link(QFile::encodeName(built).constData(), QFile::encodeName(program).constData()) == 0 ||
                    QFile::copy(built, program));
        QFile file(settings);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("[環境設定]\r\n") > 0);
    }
    CliInOwnFolder(const CliInOwnFolder&) = delete;
    CliInOwnFolder& operator=(const CliInOwnFolder&) = delete;

    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("tolvik-cli"));
    const QString settings = folder.filePath(QStringLiteral("tolvik.ini"));
};

}  // namespace tolvik::test
