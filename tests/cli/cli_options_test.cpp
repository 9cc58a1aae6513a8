// tolvik-cli's options of its own: what a user asks of any program before using it.
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using tolvik::test::CliRun;
using tolvik::test::runCli;

TEST(CliOptions, HelpAndVersionAnswerOnStandardOutputAndSucceed) {
    // Each case pairs the arguments with the text standard output must begin with. For --version
    // that is the program name, the built version and a newline.
    const struct {
        QStringList args;
        const char* starts;
    } cases[] = {
        {{QStringLiteral("--help")}, "usage: tolvik-cli COMMAND"},
        {{QStringLiteral("-h")}, "usage: tolvik-cli COMMAND"},
        {{QStringLiteral("--version")}, "tolvik-cli " TOLVIK_VERSION "\n"},
    };
    for (const auto& c : cases) {
        // The trace names the arguments in any failure message from this iteration.
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(QString::fromUtf8(c.starts))) << run.out.toStdString();
        EXPECT_TRUE(run.out.endsWith(QLatin1Char('\n')));
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

// The help names every command and the ways a password is given, as the manual page does.
TEST(CliOptions, HelpNamesEveryCommandAndThePasswordSources) {
    const CliRun run = runCli({QStringLiteral("--help")});
    for (const char* named : {"tolvik-cli run ", "tolvik-cli sql ", "tolvik-cli sql-of ", "tolvik-cli tables ",
                              "tolvik-cli fields ", "tolvik-cli querydef ", "--password-file", "TOLVIK_DB_PASSWORD"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(named))) << named;
}

// Every command and option the program accepts is in its manual page.
TEST(CliOptions, TheManualPageNamesEveryCommandAndOption) {
    // The manual page is read from its source template.
    QFile page(QStringLiteral(TOLVIK_SOURCE_DIR "/packaging/tolvik-cli.1.in"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Backslashes are removed so roff escapes such as "\-" read as a plain "-". The "B " prefix
    // then matches the bold macro lines.
    const QString text = QString::fromUtf8(page.readAll()).remove(QLatin1Char('\\'));
    for (const char* named : {"B tolvik-cli run", "B tolvik-cli sql", "B tolvik-cli sql-of", "B tolvik-cli tables",
                              "B tolvik-cli fields", "B tolvik-cli querydef", "-today", "-db", "-csv", "-quotes",
                              "-out", "-password-file", "TOLVIK_DB_PASSWORD", "-help", "-version"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(named))) << named;
}

TEST(CliOptions, WrongArgumentsPrintTheUsageOnStandardErrorWithExitTwo) {
    // The three wrong cases are: no arguments, an unknown command, and --help followed by an extra
    // argument.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("nonsense")},
                                    QStringList{QStringLiteral("--help"), QStringLiteral("extra")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun run = runCli(args);
        // Usage errors exit with 2, leave standard output empty and put the usage text on standard
        // error.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("usage: tolvik-cli COMMAND"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(QLatin1Char('\n')));
    }
}

}  // namespace
