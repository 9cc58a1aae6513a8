// tolvik-cli querydef and fields on stored queries, run as a user's script runs them.
#include "query_fixture.h"
#include "support/cli_process.h"

#include "common/codepage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using tolvik::test::CliRun;
using tolvik::test::runCli;

// Each test gets its own temporary folder with a fresh copy of the query fixture written into it,
// so no command sees a database file changed by another test.
class StoredQueryCli : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT that fails in SetUp ends the test before its body runs, so no command is
        // started against a missing folder or file.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("queries.mdb"));
        ASSERT_TRUE(tolvik::test::writeQueryFixture(path));
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(StoredQueryCli, QuerydefPrintsTheSqlWithPlainLineEnds) {
    const CliRun run = runCli({QStringLiteral("querydef"), path, QStringLiteral("大口倍額")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The expected text has a bare \n at each line end, including the last, so any carriage return
    // left in the printed SQL fails the match.
    EXPECT_EQ(run.out, QStringLiteral("SELECT 大口.番号, [大口].[金額]*2 AS 倍額\nFROM 大口;\n"));
}

TEST_F(StoredQueryCli, FieldsListsAStoredQuerysColumns) {
    const CliRun run = runCli({QStringLiteral("fields"), path, QStringLiteral("年別集計")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each line is a column name, a tab and a value; comparing the whole text also checks the
    // column order and the closing newline.
    EXPECT_EQ(run.out, QStringLiteral("得意先\t10\n2023\t5\n2024\t5\n"));
}

TEST_F(StoredQueryCli, FailuresGoToStandardErrorWithTheEngineNumber) {
    // Each case gives the arguments, the exit code and how standard error must begin: an engine
    // failure exits 1 with the engine's number and ": ", while a missing argument exits 2 with a
    // usage line.
    struct Case {
        QStringList args;
        int exitCode;
        QString errStart;
    } cases[] = {
        {{QStringLiteral("querydef"), path, QStringLiteral("無いクエリ")}, 1, QStringLiteral("3078: ")},
        {{QStringLiteral("querydef"), path, QStringLiteral("売上明細")}, 1, QStringLiteral("3078: ")},
        {{QStringLiteral("fields"), path, QStringLiteral("小口削除")}, 1, QStringLiteral("3219: ")},
        {{QStringLiteral("fields"), path, QStringLiteral("循環A")}, 1, QStringLiteral("3071: ")},
        {{QStringLiteral("querydef"), path}, 2, QStringLiteral("usage: ")},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failed expectation in this pass with the command line that
        // produced it.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // A failing command must print nothing at all on standard output.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(c.errStart)) << run.err.toStdString();
    }
}

// A command whose standard output cannot be written has not done its job, whatever it printed.
TEST_F(StoredQueryCli, EveryCommandFailsOnAFullStandardOutput) {
    // sql-of reads a conditions file instead of the database, so one is written in code page 932
    // with CRLF line ends.
    const QString conditions = dir.filePath(QStringLiteral("c.tkd"));
    QFile file(conditions);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tolvik::CodePage::cp932()
                   .encode(QStringLiteral("[TOLVIK START]\r\n[テーブル名]\r\n売上明細\r\n[項目情報]\r\n 1\r\n番号\r\n"
                                          "[TOLVIK END]\r\n"))
                   .bytes);
    file.close();
    const QStringList commands[] = {
        {QStringLiteral("tables"), path},
        {QStringLiteral("fields"), path, QStringLiteral("売上明細")},
        {QStringLiteral("querydef"), path, QStringLiteral("大口倍額")},
        {QStringLiteral("sql-of"), conditions},
        {QStringLiteral("sql"), path, QStringLiteral("SELECT * FROM 売上明細")},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.first().toStdString());
        // Standard output goes to /dev/full, where every write fails with ENOSPC.
        const CliRun run = runCli(command, QStringLiteral("/dev/full"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << run.err.toStdString();
        // Running the same command with writable output must succeed, which shows that the failure
        // above came from the output alone.
        EXPECT_EQ(runCli(command).exitCode, 0) << "the same command succeeds where it can write";
    }
}

}  // namespace
