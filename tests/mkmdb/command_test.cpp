/*
 * Runs the built mkmdb program and the mdbtools commands as separate processes to check that a
 * JSON description becomes a database those commands read, that a bad description is refused with
 * no file left behind, and that the built sample database holds its expected tables, queries, row
 * counts and column types. The run helper collects the exit code and both output streams; the
 * fixture writes each description into its own temporary directory.
 */
#include "mdb_read.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

namespace mkmdb {
namespace {

struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Finished run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    // A crashed process reports -1 instead of its exit code.
    return Finished{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               process.readAllStandardOutput().toStdString(),
               process.readAllStandardError().toStdString()};
}

const QString kMkmdb = QStringLiteral(TOLVIK_BINARY_DIR "/tools/mkmdb/mkmdb");
const QString kSample = QStringLiteral(TOLVIK_BINARY_DIR "/sample/sample.mdb");

class Command : public ::testing::Test {
protected:
    QString writeDescription(const std::string& json)
    {
        const QString path = dir_.filePath("description.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json.data(), qint64(json.size()));
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(Command, WritesADatabaseThatTheMdbtoolsCommandsRead)
{
    const QString description = writeDescription(R"({
        "tables": [{"name": "受注",
                    "columns": [{"name": "番号", "type": 4}, {"name": "名前", "type": 10, "size": 20},
                                {"name": "金額", "type": 5}, {"name": "メモ", "type": 12}],
                    "rows": [[1, "山田", "100.5", "至急"], [2, null, null, null]]}],
        "queries": [{"name": "一覧", "select": {"from": ["受注"], "columns": ["[受注].[番号]"],
                                               "where": "[受注].[番号]>1"}}]})");
    const QString out = dir_.filePath("out.mdb");
    const Finished made = run(kMkmdb, {description, out});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    // The single table must be listed alone.
    EXPECT_EQ(run("mdb-tables", {"-1", out}).out, "受注\n");
    const std::string schema = run("mdb-schema", {out}).out;
    for (const char* part : {"[番号]\t\t\tLong Integer", "[名前]\t\t\tText (20)",
                             "[金額]\t\t\tCurrency", "[メモ]\t\t\tMemo/Hyperlink"})
        EXPECT_NE(schema.find(part), std::string::npos) << schema << " lacks " << part;
    // The currency given as the string "100.5" comes back with four decimals, and the second row's
    // nulls export as empty fields.
    EXPECT_EQ(run("mdb-export", {out, "受注"}).out,
              "番号,名前,金額,メモ\n1,\"山田\",100.5000,\"至急\"\n2,,,\n");
    EXPECT_EQ(run("mdb-queries", {"-1", "-L", out}).out, "一覧\n");
    // The query's stored SQL must hold its source and condition.
    EXPECT_NE(run("mdb-queries", {out, "一覧"}).out.find("FROM [受注] WHERE [受注].[番号]>1"),
              std::string::npos);
}

TEST_F(Command, RefusesABadDescriptionWithoutWritingAFile)
{
    const QString description = writeDescription(R"({"tables": [{"name": "受注",
        "columns": [{"name": "名前", "type": 10, "size": 2}], "rows": [["山田"], ["佐々木"]]}]})");
    const QString out = dir_.filePath("out.mdb");
    const Finished made = run(kMkmdb, {description, out});
    EXPECT_EQ(made.exitCode, 1);
    // The message names the table, the row and the column.
    for (const char* part : {"\"受注\"", "row 2", "\"名前\""})
        EXPECT_NE(made.err.find(part), std::string::npos) << made.err << " lacks " << part;
    // Only the description remains; out.mdb was never created.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"description.json"});
    // A single argument, with no output path, exits with 2, apart from the 1 for a bad
    // description.
    EXPECT_EQ(run(kMkmdb, {description}).exitCode, 2);
}

TEST(SampleDatabase, HoldsTheSalesTablesAndQueries)
{
    const std::string sample = kSample.toStdString();
    EXPECT_EQ(test::readTableNames(sample), (std::vector<std::string>{"得意先", "商品", "受注"}));
    EXPECT_EQ(test::readQueryNames(sample),
              (std::vector<std::string>{"得意先別売上", "商品別出荷数"}));
    std::set<int> types;
    size_t longestMemo = 0;
    // Each table is read with its expected row count, collecting every column type and the longest
    // memo.
    for (const auto& [table, rows] : {std::pair{"得意先", 30u}, {"商品", 15u}, {"受注", 400u}}) {
        const auto read = test::readTable(sample, table);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->rows.size(), rows) << table;
        for (size_t c = 0; c < read->columns.size(); ++c) {
            types.insert(read->columns[c].type);
            for (const auto& row : read->rows) {
                // Type 12 is the type the first test's schema check shows as Memo/Hyperlink; null
                // cells are skipped.
                if (read->columns[c].type == 12 && row[c])
                    longestMemo = std::max(longestMemo, row[c]->size());
            }
        }
    }
    // Every type Access offers in its table designer (Binary it does not).
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12}));
    EXPECT_GT(longestMemo, 8000u) << "a memo longer than a page";
    // The export's header must begin the output, at position 0.
    EXPECT_EQ(run("mdb-export", {kSample, "受注"}).out.find("受注ID,受注日,得意先ID,商品ID"), 0u);
}

}  // namespace
}  // namespace mkmdb
