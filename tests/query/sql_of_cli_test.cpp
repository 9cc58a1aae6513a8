/*
 * Runs the built command-line program's "sql-of" command on condition files written with
 * writeConditionFile and checks what it prints and how it exits. One test checks the SQL statement
 * for a worked example with date parameters. The other checks the exit codes and error messages
 * for bad files and bad arguments.
 */
#include "condfile/condition_file.h"
#include "support/cli_process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tolvik::test::CliRun;

// Prefixes the "sql-of" command and trims both outputs so line endings do not affect comparisons.
CliRun runCli(const QStringList& args) {
    CliRun run = tolvik::test::runCli(QStringList{QStringLiteral("sql-of")} + args);
    run.out = run.out.trimmed();
    run.err = run.err.trimmed();
    return run;
}

tolvik::app::AppState workedExample() {
    tolvik::app::AppState state;
    state.Query.TableName = QStringLiteral("受注");
    state.Query.Items = {{QStringLiteral("得意先")}, {QStringLiteral("件数:カウント<受注番号>")},
                         {QStringLiteral("合計額:合計<金額>")}};
    state.Query.Keys = {{QStringLiteral("得意先"), 0}};
    // A range condition between one month before today and today, plus a LIKE condition on the
    // customer name.
    state.Query.Searches = {
        {QStringLiteral("受注日"), 6, QStringLiteral("#%%TODAY-1M%%#"), QStringLiteral("#%%TODAY%%#"), 0},
        {QStringLiteral("得意先"), 7, QStringLiteral("'*商事*'"), QString(), 0}};
    return state;
}

TEST(SqlOfCli, PrintsTheStatementOfAConditionFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("例.tkd"));
    ASSERT_TRUE(tolvik::condfile::writeConditionFile(path, workedExample()).ok());
    // --today fixes the date the %%TODAY%% parameters resolve against, so one month back from
    // 2024-03-05 gives 2024/02/05.
    const CliRun run = runCli({path, QStringLiteral("--today"), QStringLiteral("2024-03-05")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The plain field next to aggregates brings a GROUP BY on it; the double space before FROM is
    // part of the expected output.
    EXPECT_EQ(run.out, QStringLiteral("SELECT 得意先,COUNT(受注番号) AS 件数,SUM(金額) AS 合計額  FROM 受注 WHERE 受注日 "
                                      "BETWEEN #2024/02/05# AND #2024/03/05# AND 得意先 LIKE '*商事*' GROUP BY 得意先 "
                                      "ORDER BY 得意先 ASC"));
}

TEST(SqlOfCli, ReportsFailures) {
    QTemporaryDir dir;
    tolvik::app::AppState noItems = workedExample();
    noItems.Query.Items.clear();
    const QString noItemsPath = dir.filePath(QStringLiteral("a.tkd"));
    ASSERT_TRUE(tolvik::condfile::writeConditionFile(noItemsPath, noItems).ok());
    tolvik::app::AppState emptyKey = workedExample();
    // A key of blanks only counts as an empty condition key.
    emptyKey.Query.Searches[1].Key1 = QStringLiteral("  ");
    const QString emptyKeyPath = dir.filePath(QStringLiteral("b.tkd"));
    ASSERT_TRUE(tolvik::condfile::writeConditionFile(emptyKeyPath, emptyKey).ok());

    struct Case {
        QStringList args;
        int exitCode;
        QString err;
    };
    // Invalid input is exit 1 with a message. An impossible date or no arguments at all is exit 2,
    // and its message is not checked.
    const Case cases[] = {
        {{noItemsPath}, 1, QStringLiteral("選択項目は最低１項目選んでください")},
        {{emptyKeyPath}, 1, QStringLiteral("検索条件を入力してください")},
        {{noItemsPath, QStringLiteral("--today"), QStringLiteral("2024-02-30")}, 2, QString()},
        {{}, 2, QString()},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        // An empty expected message means the error text of that case is not compared.
        if (!c.err.isEmpty()) {
            EXPECT_EQ(run.err, c.err);
        }
    }
    // A file that does not exist exits with 1, and only the start of its message is checked.
    const CliRun missing = runCli({dir.filePath(QStringLiteral("none.tkd"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("条件ファイルを開けません")));
}

}  // namespace
