// tolvik-cli tables and fields, run as a user's script runs them.
#include "mkmdb.h"
#include "support/cli_process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tolvik::test::CliRun;
using tolvik::test::runCli;

class CatalogCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("顧客.mdb"));
        mkmdb::Database db;
        db.addTable("得意先", {{"番号", mkmdb::dbLong}, {"名前", mkmdb::dbText, 30}, {"登録日", mkmdb::dbDate}});
        db.addTable("Orders", {{"Id", mkmdb::dbLong}});
        mkmdb::SelectQuery query;
        query.sources = {{"得意先", ""}};
        query.columns = {{"*", ""}};
        db.addQuery("得意先一覧", query);
        ASSERT_TRUE(db.write(path.toStdString()).ok());
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(CatalogCli, TablesListsTablesThenQueriesWithSystemObjectsMarked) {
    const CliRun run = runCli({QStringLiteral("tables"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines.contains(QStringLiteral("MSysObjects\tsystem")));
    EXPECT_LT(lines.indexOf(QStringLiteral("得意先")), lines.indexOf(QStringLiteral("Orders")));
    EXPECT_EQ(lines.last(), QStringLiteral("得意先一覧 *"));
}

TEST_F(CatalogCli, FieldsListsNamesAndTypeCodesInColumnOrder) {
    const CliRun run = runCli({QStringLiteral("fields"), path, QStringLiteral("得意先")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("番号\t4\n名前\t10\n登録日\t8\n"));
}

TEST_F(CatalogCli, FailuresGoToStandardErrorWithTheEngineNumber) {
    struct Case {
        QStringList args;
        int exitCode;
        QString errStart;
    } cases[] = {
        {{QStringLiteral("tables"), dir.filePath(QStringLiteral("none.mdb"))}, 1, QStringLiteral("3024: ")},
        {{QStringLiteral("fields"), path, QStringLiteral("無い表")}, 1, QStringLiteral("3078: ")},
        {{QStringLiteral("fields"), dir.path(), QStringLiteral("x")}, 1, QStringLiteral("3044: ")},
        {{QStringLiteral("tables")}, 2, QStringLiteral("usage: ")},
        {{QStringLiteral("fields"), path}, 2, QStringLiteral("usage: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(c.errStart)) << run.err.toStdString();
    }
}

}  // namespace
