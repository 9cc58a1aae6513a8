// Grouped statements the engine groups itself in a hash table must give exactly what SQLite's
// own GROUP BY gives for the same bound statement: the same groups, values, types and order.
#include "engine_fixture.h"

#include "engine/bind/binder.h"
#include "engine/results/database_catalog.h"
#include "engine/run/statement_rows.h"
#include "engine/syntax/parser.h"

#include "mkmdb.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace tolvik::engine::testing {
namespace {

// Steps the bound statement to its end. Each value is rendered followed by ":" and its variant
// index, so a Long and a Double that print alike still differ. Any error is turned into an "error"
// line instead of being thrown.
QString rendered(Catalog& catalog, const BoundStatement& bound) {
    auto rows = run(catalog, bound);
    if (!rows) return QStringLiteral("error %1: %2").arg(rows.error().number).arg(rows.error().message);
    QStringList lines;
    for (;;) {
        auto more = (*rows)->step();
        if (!more) return QStringLiteral("error %1: %2").arg(more.error().number).arg(more.error().message);
        // step() yields false once no row is left, and an error if stepping failed.
        if (!*more) break;
        QStringList values;
        for (int i = 0; i < bound.columns.size(); ++i) {
            // Each value is fetched with the type the binder settled for that column, so both
            // grouping paths are read the same way.
            const mdb::Value v = (*rows)->column(i, bound.columns[i].type);
            values.append(render(v) + u':' + QString::number(v.index()));
        }
        lines.append(values.join(u'|'));
    }
    return lines.join(u'\n');
}

// Parses and binds with now = 45361.5, which is 2024/03/10 12:00 (serial 45356 is 2024/03/05, and
// .5 is noon). After a failure an empty BoundStatement is returned, with the failure already
// recorded by EXPECT.
BoundStatement bound(Catalog& catalog, const QString& sql) {
    auto statement = parse(sql);
    EXPECT_TRUE(statement.ok()) << statement.error().message.toStdString();
    BindOptions options;
    options.now = 45361.5;
    auto b = bind(*statement, catalog, options);
    EXPECT_TRUE(b.ok()) << b.error().message.toStdString();
    return b.ok() ? *b : BoundStatement{};
}

// Checks that the binder chose hash grouping, renders that result, then clears grouping so the
// same bound statement runs through SQLite's GROUP BY. The two renderings must match exactly,
// including order and types.
void expectSameAsSqlite(const mdb::Database& database, const char* sql) {
    DatabaseCatalog catalog(database);
    BoundStatement statement = bound(catalog, QString::fromUtf8(sql));
    ASSERT_TRUE(statement.grouping.has_value()) << "not planned for hash grouping";
    const QString grouped = rendered(catalog, statement);
    statement.grouping.reset();
    EXPECT_EQ(grouped.toStdString(), rendered(catalog, statement).toStdString());
    // Without this check, two identical error lines would compare equal and the test would pass.
    EXPECT_FALSE(grouped.startsWith(QStringLiteral("error"))) << grouped.toStdString();
}

class HashGrouping : public ::testing::TestWithParam<const char*> {};

TEST_P(HashGrouping, GivesWhatSqliteGroupingGives) { expectSameAsSqlite(EngineFixture::instance().database(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Statements, HashGrouping,
    ::testing::Values(
        // Texts equal but for case are one group, shown as first met; Null is a group of its own.
        "SELECT 得意先, COUNT(*) AS n FROM 受注 GROUP BY 得意先",
        "SELECT 得意先, SUM(金額) AS s, AVG(率) AS a, MAX(受注日) AS m, MIN(数量) AS mn, COUNT(数量) AS c FROM 受注 GROUP BY 得意先",
        "SELECT 区分, 済, FIRST(得意先) AS f, LAST(得意先) AS l, MAX(得意先) AS mx, MIN(得意先) AS mi FROM 受注 GROUP BY 区分, 済",
        "SELECT 済, SUM(数量) AS s, SUM(率) AS r, SUM(受注日) AS d, AVG(受注日) AS ad FROM 受注 GROUP BY 済 ORDER BY SUM(数量) DESC",
        "SELECT COUNT(*) AS n FROM 受注 GROUP BY 区分 ORDER BY 区分 DESC",
        "SELECT Year(受注日) AS y, COUNT(*) AS n FROM 受注 GROUP BY Year(受注日)",
        "SELECT 得意先, SUM(金額) AS s FROM 受注 WHERE 番号 > 1 GROUP BY 得意先 ORDER BY s, 得意先 DESC",
        "SELECT 得意先.地域, SUM([Order Lines].単価) AS s, COUNT(*) AS n FROM (受注 INNER JOIN [Order Lines] ON 受注.番号 = "
        "[Order Lines].受注番号) INNER JOIN 得意先 ON 受注.得意先 = 得意先.名前 GROUP BY 得意先.地域",
        // The table is read twice: the rows come from SQLite's temporary copy of it.
        "SELECT 得意先, COUNT(*) AS n FROM 受注 WHERE 金額 > (SELECT AVG(金額) FROM 受注) GROUP BY 得意先",
        "SELECT 済, MAX(済) AS m, COUNT(*) AS n FROM 受注 GROUP BY 済",
        // Three rows each: groups that tie on the sort key keep GROUP BY's order.
        "SELECT 済, COUNT(*) AS n FROM 受注 GROUP BY 済 ORDER BY COUNT(*) DESC",
        "SELECT 得意先, COUNT(*) AS n FROM 受注 WHERE 番号 < 0 GROUP BY 得意先",
        "SELECT 得意先, MIN(受注日) AS m FROM 受注 GROUP BY 得意先"));

// Currency grouped, summed and ranked at the type's limits: exact on both paths.
class HashGroupingOfCurrency : public ::testing::TestWithParam<const char*> {};

TEST_P(HashGroupingOfCurrency, GivesWhatSqliteGroupingGives) {
    expectSameAsSqlite(CurrencyFixture::instance().database(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Statements, HashGroupingOfCurrency,
    ::testing::Values("SELECT V, COUNT(*) AS n, SUM(W) AS s, MIN(W) AS mn, MAX(W) AS mx FROM 金庫 GROUP BY V ORDER BY V DESC",
                      "SELECT W, FIRST(V) AS f, LAST(V) AS l, SUM(V) AS s FROM 金庫 WHERE 番号 > 1 GROUP BY W",
                      "SELECT W, SUM(V) AS s FROM 金庫 WHERE 番号 > 2 GROUP BY W ORDER BY SUM(V)"));

// Real data: nwind.mdb (Jet 3), where it is there.
class HashGroupingOnNwind : public ::testing::TestWithParam<const char*> {};

TEST_P(HashGroupingOnNwind, GivesWhatSqliteGroupingGives) {
    const QString path = QStringLiteral(TOLVIK_TESTDATA_DIR "/nwind.mdb");
    if (!QFile::exists(path)) GTEST_SKIP() << "shared/testdata/nwind.mdb is not there";
    auto database = mdb::Database::open(path);
    ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
    expectSameAsSqlite(**database, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Statements, HashGroupingOnNwind,
    ::testing::Values(
        "SELECT ShipCountry, ShipCity, COUNT(*) AS n, SUM(Freight) AS f, MAX(OrderDate) AS d, MIN(ShipName) AS s "
        "FROM Orders GROUP BY ShipCountry, ShipCity",
        "SELECT ShipRegion, AVG(EmployeeID) AS a, FIRST(ShipName) AS f, LAST(ShippedDate) AS l FROM Orders "
        "GROUP BY ShipRegion ORDER BY AVG(EmployeeID) DESC",
        "SELECT Year(OrderDate) AS y, Month(OrderDate) AS m, SUM(Freight) AS f FROM Orders WHERE ShippedDate IS NOT NULL "
        "GROUP BY Year(OrderDate), Month(OrderDate) ORDER BY Year(OrderDate) DESC",
        "SELECT Customers.Country, SUM([Order Details].UnitPrice * [Order Details].Quantity) AS s, COUNT(*) AS n "
        "FROM (Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID) "
        "INNER JOIN [Order Details] ON Orders.OrderID = [Order Details].OrderID GROUP BY Customers.Country"));

// Each statement has something beyond a plain key or aggregate: a function over the key,
// arithmetic on a sum, HAVING, TOP, or StDev. The binder must leave every one of them to SQLite.
TEST(HashGroupingPlan, IsLeftToSqliteWhereAResultIsMoreThanAKeyOrAnAggregate) {
    DatabaseCatalog catalog(EngineFixture::instance().database());
    for (const char* sql : {"SELECT UCase(得意先), COUNT(*) FROM 受注 GROUP BY 得意先",
                            "SELECT 得意先, SUM(金額) * 2 AS s FROM 受注 GROUP BY 得意先",
                            "SELECT 得意先, COUNT(*) AS n FROM 受注 GROUP BY 得意先 HAVING COUNT(*) > 1",
                            "SELECT TOP 1 得意先, COUNT(*) AS n FROM 受注 GROUP BY 得意先",
                            "SELECT 得意先, STDEV(率) AS s FROM 受注 GROUP BY 得意先"}) {
        EXPECT_FALSE(bound(catalog, QString::fromUtf8(sql)).grouping.has_value()) << sql;
    }
}

// The 60000 distinct n values make 60000 groups. The check expects them back in ascending n, 0
// first, although the rows are written in descending n.
TEST(HashGroupingPlan, MoreGroupsThanAreHeldAreGroupedBySqliteInstead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.mdb"));
    constexpr int kRows = 60000;
    mkmdb::Database db;
    db.addTable("T", {{"n", mkmdb::dbLong}, {"v", mkmdb::dbLong}})
        .generateRows(kRows, [](uint64_t i, mkmdb::Row& row) {
            // Row i gets n = 59999 − i, so the first row written holds 59999 and the last holds 0.
            row[0] = int64_t(kRows - 1 - i);
            row[1] = int64_t(i % 7);
        });
    ASSERT_TRUE(db.write(path.toStdString()).ok());
    auto database = mdb::Database::open(path);
    ASSERT_TRUE(database.ok());
    auto rs = open(**database, QStringLiteral("SELECT n, SUM(v) AS s FROM T GROUP BY n"));
    ASSERT_TRUE(rs.ok()) << rs.error().message.toStdString();
    int rows = 0;
    // Row number k must show n = k. This proves the order and also that no group is lost or
    // merged.
    while (!(*rs)->eof()) {
        ASSERT_EQ(render((*rs)->value(0)), QString::number(rows));
        ASSERT_TRUE((*rs)->moveNext().ok());
        ++rows;
    }
    EXPECT_EQ(rows, kRows);
}

}  // namespace
}  // namespace tolvik::engine::testing
