// tolvik-cli sql, run as a script runs it.
#include "engine_fixture.h"
#include "support/cli_process.h"
#include "support/same_file_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

using Ran = tolvik::test::CliRun;

// Puts the "sql" subcommand before the given arguments. The program is kBuiltCli unless a test
// passes another.
Ran cli(const QStringList& args, const QString& program = tolvik::test::kBuiltCli) {
    return tolvik::test::runCli(QStringList{QStringLiteral("sql")} + args, {}, program);
}

TEST(CliSql, WritesUtf8CsvWithAHeader) {
    const QString db = EngineFixture::instance().path();
    // Rows 1 and 5 are chosen because row 5 has a null 得意先 and a null 受注日, which come out as empty
    // fields.
    const Ran ran = cli({db, QStringLiteral("SELECT 番号, 得意先, 金額, 受注日, 済 FROM 受注 WHERE 番号 IN (1, 5) ORDER BY 番号")});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    // The header is unquoted and text values are quoted. Currency prints without trailing zeros:
    // currency(1000, 5000) gives 1000.5 and currency(0, 2000) gives 0.2. Dates print as yyyy/mm/dd
    // and true prints as True.
    EXPECT_EQ(ran.out.toStdString(), "番号,得意先,金額,受注日,済\n1,\"山田商事\",1000.5,2024/03/01,True\n5,,0.2,,True\n");
}

TEST(CliSql, WritesToAFileWithOut) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    // The alias [a,b] contains a comma, so the header field must be quoted.
    const Ran ran = cli({EngineFixture::instance().path(), QStringLiteral("SELECT 備考 AS [a,b] FROM 受注 WHERE 番号 = 1"), QStringLiteral("--out"), out});
    EXPECT_EQ(ran.exitCode, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "\"a,b\"\n\"memo a\"\n");
}

TEST(CliSql, QuotesTextAndDoublesItsDoubleQuotes) {
    const Ran ran = cli({EngineFixture::instance().path(),
                         QStringLiteral("SELECT '5\"x,' & 名前 AS [q\"], 得意先.* FROM 得意先 WHERE 名前 = 'YAMADA'")});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    // Each embedded double quote is doubled and the whole field wrapped in quotes; 5"x, becomes
    // "5""x,YAMADA".
    EXPECT_EQ(ran.out.toStdString(), "\"q\"\"\",名前,地域\n\"5\"\"x,YAMADA\",\"YAMADA\",\"近畿\"\n");
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// --out never replaces the database being read or the settings file, however the path names
// them: refused with exit 1 before anything is written.
TEST(CliSql, RefusesAnOutputThatIsAnInput) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("受注.mdb"));
    // Works on a copy, so a write that should have been refused cannot touch the shared fixture
    // file.
    ASSERT_TRUE(QFile::copy(EngineFixture::instance().path(), db));
    const tolvik::test::CliInOwnFolder own;
    std::vector<std::pair<tolvik::test::NamedPath, const char*>> cases;
    // Every spelling that pathsToSameFile gives for the copy must be refused with the database
    // message.
    for (const auto& path : tolvik::test::pathsToSameFile(db, dir.path())) cases.push_back({path, "データベース"});
    cases.push_back({{"the settings file", own.settings}, "設定ファイル"});
    const QByteArray database = contentOf(db);
    const QByteArray ini = contentOf(own.settings);
    // The folder listing taken beforehand shows whether a refused run left any new file behind,
    // hidden ones included.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const auto& [output, saying] : cases) {
        SCOPED_TRACE(output.what);
        const Ran ran = cli({db, QStringLiteral("SELECT 番号 FROM 受注"), QStringLiteral("--out"), output.path}, own.program);
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_TRUE(ran.err.contains(QString::fromUtf8(saying))) << ran.err.toStdString();
        EXPECT_EQ(contentOf(db), database);
        EXPECT_EQ(contentOf(own.settings), ini);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

TEST(CliSql, ReportsTheEngineErrorAndFails) {
    const Ran ran = cli({EngineFixture::instance().path(), QStringLiteral("SELECT 番号 FROM 受注 WHERE 顧客 = 1")});
    EXPECT_NE(ran.exitCode, 0);
    // 顧客 is not a field of 受注, so the engine fails and the error text starts with its number,
    // 3061.
    EXPECT_TRUE(ran.err.startsWith(QStringLiteral("3061: "))) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.isEmpty());
    // A missing SQL argument exits with 2. A database path that does not exist gives a nonzero
    // code.
    EXPECT_EQ(cli({EngineFixture::instance().path()}).exitCode, 2);
    EXPECT_NE(cli({QStringLiteral("/nonexistent.mdb"), QStringLiteral("SELECT 1")}).exitCode, 0);
}

}  // namespace
}  // namespace tolvik::engine::testing
