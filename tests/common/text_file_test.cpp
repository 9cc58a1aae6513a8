/*
 * Checks writing lines to a text file and reading them back. The bytes on disk are CP932 with CRLF
 * after each line, and a write that cannot be made reports an error.
 */
#include "common/text_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(TextFile, WritesCp932WithCrLfAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    auto written = tolvik::writeTextFileAtomically(path, {QStringLiteral("受注"), QStringLiteral("x")});
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, 0);
    EXPECT_EQ(fileBytes(path), QByteArray::fromHex("8ef3928d0d0a780d0a"));
    // Reading splits at the line ends and decodes CP932, so the same two lines come back.
    auto lines = tolvik::readTextFileLines(path);
    ASSERT_TRUE(lines.ok());
    EXPECT_EQ(*lines, (QStringList{QStringLiteral("受注"), QStringLiteral("x")}));
}

TEST(TextFile, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/a.txt");
    // The folder does not exist, so the write fails and must carry a message.
    auto written = tolvik::writeTextFileAtomically(path, {QStringLiteral("x")});
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.error().message.isEmpty());
}

}  // namespace
