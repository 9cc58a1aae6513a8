// A plain select list over one table is read straight from the table: it must give what the
// engine gives reading the same table through SQLite, value for value and in the same order.
#include "engine_fixture.h"

#include "engine/bind/binder.h"
#include "engine/results/database_catalog.h"
#include "engine/run/table_scan.h"
#include "engine/syntax/parser.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

// The same rows from both statements: column names and types, and every value with its type.
void expectSameRows(const mdb::Database& db, const QString& direct, const QString& throughSqlite) {
    SCOPED_TRACE(direct.toStdString());
    // Both statements are opened before either is checked. When both fail, only their error
    // numbers must match, so a statement the engine refuses is still held to the same refusal both
    // ways.
    auto a = open(db, direct);
    auto b = open(db, throughSqlite);
    ASSERT_EQ(a.ok(), b.ok());
    if (!a.ok()) {
        EXPECT_EQ(a.error().number, b.error().number);
        return;
    }
    Recordset& x = **a;
    Recordset& y = **b;
    ASSERT_EQ(x.fields().size(), y.fields().size());
    for (int i = 0; i < x.fields().size(); ++i) {
        EXPECT_EQ(x.fields()[i].name, y.fields()[i].name);
        EXPECT_EQ(x.fields()[i].type, y.fields()[i].type);
    }
    qint64 row = 0;
    while (!x.eof() && !y.eof()) {
        for (int i = 0; i < x.fields().size(); ++i) {
            // index() is the alternative the value holds, so a value whose text matches but whose
            // type differs (a Long against a Double, say) fails here before render is compared.
            ASSERT_EQ(x.value(i).index(), y.value(i).index()) << "row " << row << ", column " << i;
            ASSERT_EQ(render(x.value(i)), render(y.value(i))) << "row " << row << ", column " << i;
        }
        // Both sides move before either result is checked, so a move that fails on one side is
        // compared with the other side's move at the same row.
        const auto movedX = x.moveNext();
        const auto movedY = y.moveNext();
        ASSERT_EQ(movedX.ok(), movedY.ok()) << "row " << row;
        if (!movedX.ok()) {
            EXPECT_EQ(movedX.error().number, movedY.error().number);
            return;
        }
        ++row;
    }
    // The loop stops as soon as either side reaches eof; this catches one statement giving more
    // rows than the other.
    EXPECT_EQ(x.eof(), y.eof()) << "after row " << row;
}

// Every table read whole, and its columns listed backwards with the table's name before some:
// once straight from the table, once through SQLite (a condition that holds for every row).
void expectEveryTableAsTheEngineReadsIt(const mdb::Database& db) {
    for (const QString& table : db.tableNames()) {
        if (table.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive)) continue;
        // "WHERE 1 = 1" holds for every row, yet a WHERE means the statement is no longer a plain
        // select list. So the second statement goes through SQLite while the first is read
        // straight from the table.
        const QString star = QStringLiteral("SELECT * FROM [%1]").arg(table);
        expectSameRows(db, star, star + QStringLiteral(" WHERE 1 = 1"));
        auto fields = db.fields(table);
        ASSERT_TRUE(fields.ok()) << table.toStdString();
        QStringList backwards;
        // Columns are listed last first, and those at even indexes are qualified with the table
        // name. For five columns the list is [T].[c4], [c3], [T].[c2], [c1], [T].[c0]. This checks
        // that the direct read places each listed column, not just the table's own order.
        for (qsizetype i = fields->size() - 1; i >= 0; --i)
            backwards.append(i % 2 == 0 ? QStringLiteral("[%1].[%2]").arg(table, (*fields)[i].name)
                                        : QStringLiteral("[%1]").arg((*fields)[i].name));
        const QString listed = QStringLiteral("SELECT %1 FROM [%2]").arg(backwards.join(u", "), table);
        expectSameRows(db, listed, listed + QStringLiteral(" WHERE 1 = 1"));
    }
}

TEST(DirectRead, TheFixtureReadsAsTheEngineReadsIt) {
    expectEveryTableAsTheEngineReadsIt(EngineFixture::instance().database());
}

TEST(DirectRead, EveryTableOfTheSharedDatabasesReadsAsTheEngineReadsIt) {
    const QStringList files = {QStringLiteral("nwind.mdb"),       QStringLiteral("testV1997.mdb"),
                               QStringLiteral("testV2000.mdb"),   QStringLiteral("DateTestDatabase.mdb"),
                               QStringLiteral("queryTestV2000.mdb"), QStringLiteral("ASampleDatabase.accdb")};
    // A missing file is passed over. The test is skipped only when none of the files exists, and
    // counts as run if any one was read.
    int read = 0;
    for (const QString& file : files) {
        const QString path = QStringLiteral(TOLVIK_TESTDATA_DIR "/") + file;
        if (!QFile::exists(path)) continue;
        SCOPED_TRACE(file.toStdString());
        auto database = mdb::Database::open(path);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        expectEveryTableAsTheEngineReadsIt(**database);
        ++read;
    }
    if (read == 0) GTEST_SKIP() << "shared/testdata is not there";
}

struct PlainCase {
    // These are the indexes of 受注's columns that plainTableColumns must return: one per select
    // item, in select order, with * expanded to every column. For "x.番号, x.*" that is 0 followed
    // by 0 to 8.
    const char* sql;
    std::optional<std::vector<int>> columns;  // of 受注; nothing when the engine must run it
};

TEST(DirectRead, OnlyAPlainSelectListOverOneTableIsReadStraight) {
    using Columns = std::vector<int>;
    const PlainCase cases[] = {
        {"SELECT * FROM 受注", Columns{0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"SELECT 得意先, 受注.番号, [受注].[済] FROM 受注", Columns{1, 0, 5}},
        {"SELECT x.番号, x.* FROM 受注 AS x", Columns{0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"SELECT 番号 AS n, 番号 FROM 受注", Columns{0, 0}},
        {"SELECT 番号 FROM 受注 WHERE 番号 > 1", std::nullopt},
        {"SELECT 番号 FROM 受注 ORDER BY 番号", std::nullopt},
        {"SELECT DISTINCT 区分 FROM 受注", std::nullopt},
        {"SELECT DISTINCTROW 区分 FROM 受注", std::nullopt},
        {"SELECT TOP 2 番号 FROM 受注", std::nullopt},
        {"SELECT 番号 + 1 FROM 受注", std::nullopt},
        {"SELECT Count(*) FROM 受注", std::nullopt},
        {"SELECT 区分 FROM 受注 GROUP BY 区分", std::nullopt},
        {"SELECT 番号 FROM 受注 UNION ALL SELECT 番号 FROM 受注", std::nullopt},
        {"SELECT 番号, 名前 FROM 受注, 得意先", std::nullopt},
        {"SELECT * FROM (SELECT 番号 FROM 受注)", std::nullopt},
        // 番号 here could be the first item's alias: the engine decides what it means.
        {"SELECT 金額 AS 番号, 番号 FROM 受注", std::nullopt},
    };
    // Each statement is parsed and bound against the fixture database, as the engine does before a
    // run. plainTableColumns then decides from both results.
    DatabaseCatalog catalog(EngineFixture::instance().database());
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.sql);
        auto statement = parse(QString::fromUtf8(c.sql));
        ASSERT_TRUE(statement.ok()) << statement.error().message.toStdString();
        auto bound = bind(*statement, catalog, {});
        ASSERT_TRUE(bound.ok()) << bound.error().message.toStdString();
        EXPECT_EQ(plainTableColumns(*statement, *bound), c.columns);
    }
}

TEST(DirectRead, CountingKeepsTheCurrentRowAndEveryMoveStillWorks) {
    const mdb::Database& db = EngineFixture::instance().database();
    auto opened = open(db, QStringLiteral("SELECT 番号, 得意先 FROM 受注"));
    ASSERT_TRUE(opened.ok());
    Recordset& rs = **opened;
    // After one move the current row is 番号 2. count() must reach the sixth row to give 6, yet the
    // current row must still be 2 afterwards, and the next move goes on from there.
    ASSERT_TRUE(rs.moveNext().ok());
    const auto counted = rs.count();
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(*counted, 6);
    EXPECT_EQ(rs.recordCount(), 6);
    EXPECT_EQ(render(rs.value(0)).toStdString(), "2");
    EXPECT_EQ(render(rs.value(1)).toStdString(), "yamada");
    ASSERT_TRUE(rs.moveNext().ok());
    EXPECT_EQ(render(rs.value(0)).toStdString(), "3");
    ASSERT_TRUE(rs.moveLast().ok());
    EXPECT_EQ(render(rs.value(0)).toStdString(), "6");
    // Moving from the last row reaches eof. A further move fails with 3021, and moveFirst still
    // rewinds so that all six rows are read again in order.
    ASSERT_TRUE(rs.moveNext().ok());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.moveNext().error().number, 3021);
    ASSERT_TRUE(rs.moveFirst().ok());
    QStringList seen;
    while (!rs.eof()) {
        seen.append(render(rs.value(0)));
        ASSERT_TRUE(rs.moveNext().ok());
    }
    EXPECT_EQ(seen.join(u',').toStdString(), "1,2,3,4,5,6");
}

TEST(DirectRead, ACancelStopsTheRead) {
    CancelFlag cancel;
    SnapshotOptions options;
    options.cancel = &cancel;
    auto opened = Recordset::open(EngineFixture::instance().database(), QStringLiteral("SELECT * FROM 受注"), options);
    ASSERT_TRUE(opened.ok());
    // The flag is set only after the open has succeeded. Both the next moveNext and count must
    // then fail with 3059, so the read stops partway and not only at the start.
    cancel = 1;
    EXPECT_EQ((*opened)->moveNext().error().number, 3059);
    EXPECT_EQ((*opened)->count().error().number, 3059);
}

}  // namespace
}  // namespace tolvik::engine::testing
