#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tolvik::test {

// What tolvik-cli did when run as a user's script runs it.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline const QString kBuiltCli = QStringLiteral(TOLVIK_BINARY_DIR "/src/cli/tolvik-cli");

// Runs tolvik-cli (the built one unless `program` names a copy) with these arguments and waits
// for it to end; its standard output goes to `standardOutputFile` when one is given.
inline CliRun runCli(const QStringList& arguments, const QString& standardOutputFile = {},
                     const QString& program = kBuiltCli) {
    QProcess process;
    if (!standardOutputFile.isEmpty()) process.setStandardOutputFile(standardOutputFile);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << "tolvik-cli did not end";
    return CliRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                  QString::fromUtf8(process.readAllStandardOutput()),
                  QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace tolvik::test
