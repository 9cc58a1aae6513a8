// Every source file says first what it holds, so that a reader finds their way by the tops of files.

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The source files under src/ and tools/ whose first line after "#pragma once" and blank lines
// is not a comment.
QStringList filesWithoutOpeningComment(const QDir& source) {
    QStringList missing;
    for (const QString& top : {QStringLiteral("src"), QStringLiteral("tools")}) {
        QDirIterator it(source.filePath(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                missing.append(source.relativeFilePath(path));
                continue;
            }
            QByteArray line;
            do {
                line = file.readLine().trimmed();
            } while (!file.atEnd() && (line.isEmpty() || line == "#pragma once"));
            if (!line.startsWith("//")) missing.append(source.relativeFilePath(path));
        }
    }
    missing.sort();
    return missing;
}

TEST(OpeningComment, EverySourceFileOpensWithOne) {
    const QStringList missing = filesWithoutOpeningComment(QDir(QStringLiteral(TOLVIK_SOURCE_DIR)));
    EXPECT_TRUE(missing.isEmpty()) << "no opening comment:\n" << missing.join(u'\n').toStdString();
}

}  // namespace
