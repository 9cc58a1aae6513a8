// Comparisons of number columns with constants and Likes of text columns with constant patterns,
// which the table applies before SQLite sees a row: the rows are those SQLite's own check gives,
// in the same order.

#include "engine_fixture.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>

namespace tolvik::engine::testing {
namespace {

struct BoundCase {
    const char* from;
    const char* condition;
    const char* rows;
};

// Each condition is also run inside IIf, where SQLite sees no comparison it could hand to the
// table; both must give the rows expected.
template <std::size_t N>
void expectRowsAlsoInsideIIf(const BoundCase (&cases)[N]) {
    const mdb::Database& db = EngineFixture::instance().database();
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.condition);
        const QString select = QStringLiteral("SELECT 受注.番号 FROM %1 WHERE ").arg(QString::fromUtf8(c.from));
        const QString condition = QString::fromUtf8(c.condition);
        EXPECT_EQ(run(db, select + condition).toStdString(), c.rows);
        EXPECT_EQ(run(db, select + QStringLiteral("IIf(%1, True, False)").arg(condition)).toStdString(), c.rows);
    }
}

TEST(NumberBounds, TheTableSkipsOnlyRowsThatCannotMatch) {
    const BoundCase cases[] = {
        {"受注", "数量 > 3", "1\n2\n5"},
        {"受注", "数量 >= 3", "1\n2\n4\n5"},
        {"受注", "数量 = 5", "2"},
        {"受注", "数量 < 5", "4\n6"},
        {"受注", "数量 <= 5", "2\n4\n6"},
        {"受注", "数量 > 2.5", "1\n2\n4\n5"},
        {"受注", "数量 > Null", ""},
        {"受注", "金額 > 250", "1\n2"},
        {"受注", "金額 Between 0.2 And 250.25", "2\n5\n6"},
        {"受注", "金額 Between 250.25 And 0.2", "2\n5\n6"},
        {"受注", "受注日 Between #2024/03/05# And #2024/03/01#", "1\n4"},
        {"受注", "受注日 Not Between #2024/03/05# And #2024/03/01#", "2\n3\n6"},
        {"受注", "受注日 >= #2024/03/05#", "2\n4"},
        {"受注", "済 = True", "1\n3\n5"},
        {"受注", "率 < 1", "1\n5"},
        {"受注", "区分 = 2 And 番号 > -1", "2\n4"},
        {"受注 INNER JOIN [Order Lines] ON 受注.番号 = [Order Lines].受注番号", "[Order Lines].単価 > 60", "1\n2\n4"},
    };
    expectRowsAlsoInsideIIf(cases);
}

// Likes the table applies (a text or memo column and a constant pattern) and those it leaves to
// SQLite (Not, Or, a number column, a pattern from the row), each also run inside IIf.
TEST(TextPatterns, TheTableSkipsOnlyRowsThatCannotMatch) {
    const BoundCase cases[] = {
        {"受注", "得意先 Like 'yam*'", "2\n3"},
        {"受注", "得意先 Like '*商*'", "1\n4"},
        {"受注", "得意先 Like '*'", "1\n2\n3\n4\n6"},
        {"受注", "得意先 Not Like 'yam*'", "1\n4\n6"},
        {"受注", "備考 Like '?'", "3\n4\n6"},
        {"受注", "備考 Like '[a-c]'", "4\n6"},
        {"受注", "備考 Like 'MEMO *'", "1"},
        {"受注", "得意先 Like Null", ""},
        {"受注", "得意先 Like 'yam*' And 数量 > 4", "2"},
        {"受注", "得意先 Like 'y*' And 得意先 Like '*A'", "2\n3"},
        {"受注", "備考 Like 'memo*' Or 得意先 Like 'A*'", "1\n6"},
        {"受注", "番号 Like '[1-2]'", "1\n2"},
        {"受注", "得意先 Like 備考", ""},
        {"受注 INNER JOIN [Order Lines] ON 受注.番号 = [Order Lines].受注番号", "[Order Lines].品名 Like 'り*'", "1\n2"},
        {"受注 INNER JOIN [Order Lines] ON 受注.番号 = [Order Lines].受注番号", "[Order Lines].品名 Like 得意先", ""},
    };
    expectRowsAlsoInsideIIf(cases);
}

// A condition that fails on a row (text read as a number, a division by zero) fails the
// statement as SQLite's own check has it, also where a later condition is one the table checks
// itself and would pass the row over; one the table checks first still spares the rows it fails.
TEST(TableConditions, AFailingConditionIsNotHiddenByOneTheTableChecks) {
    const BoundCase cases[] = {
        {"受注", "得意先 + 0 > 1 And 数量 > 100", "error 13"},
        {"受注", "得意先 + 0 > 1 And 得意先 Like 'q*'", "error 13"},
        {"受注", "100 / (数量 - 10) > 1 And 番号 > 99", "error 11"},
        {"受注", "数量 > 100 And 得意先 + 0 > 1", ""},
        {"受注", "得意先 Like 'q*' And 得意先 + 0 > 1", ""},
        {"受注 INNER JOIN [Order Lines] ON 受注.番号 = [Order Lines].受注番号", "品名 + 0 > 1 And 単価 > 1000", "error 13"},
    };
    expectRowsAlsoInsideIIf(cases);
}

// Conditions on every text and number column of every table of the shared databases: the rows,
// whole, as SQLite's own check gives them inside IIf, where the table applies none.
TEST(TableConditions, EveryColumnOfTheSharedDatabasesFiltersAsSqliteDoes) {
    const QStringList files = {QStringLiteral("nwind.mdb"), QStringLiteral("testV1997.mdb"),
                               QStringLiteral("testV2000.mdb"), QStringLiteral("DateTestDatabase.mdb"),
                               QStringLiteral("ASampleDatabase.accdb")};
    const QStringList textConditions = {QStringLiteral("Like '*e*'"), QStringLiteral("Like '[a-m]*'"),
                                        QStringLiteral("Like '?*'")};
    const QStringList numberConditions = {QStringLiteral("> 1"), QStringLiteral("<= 10"), QStringLiteral("= 0"),
                                          QStringLiteral("Between 2 And 36526")};
    int read = 0;
    for (const QString& file : files) {
        const QString path = QStringLiteral(TOLVIK_TESTDATA_DIR "/") + file;
        if (!QFile::exists(path)) continue;
        SCOPED_TRACE(file.toStdString());
        auto database = mdb::Database::open(path);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        for (const QString& table : (*database)->tableNames()) {
            if (table.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive)) continue;
            auto fields = (*database)->fields(table);
            ASSERT_TRUE(fields.ok()) << table.toStdString();
            for (const mdb::FieldDef& field : *fields) {
                const bool isText = field.type == mdb::dbText || field.type == mdb::dbMemo;
                const bool isNumber = field.type == mdb::dbByte || field.type == mdb::dbInteger || field.type == mdb::dbLong ||
                                      field.type == mdb::dbCurrency || field.type == mdb::dbSingle ||
                                      field.type == mdb::dbDouble || field.type == mdb::dbDate;
                for (const QString& test : isText ? textConditions : isNumber ? numberConditions : QStringList()) {
                    const QString condition = QStringLiteral("[%1] %2").arg(field.name, test);
                    const QString select = QStringLiteral("SELECT * FROM [%1] WHERE ").arg(table);
                    SCOPED_TRACE((select + condition).toStdString());
                    EXPECT_EQ(run(**database, select + condition),
                              run(**database, select + QStringLiteral("IIf(%1, True, False)").arg(condition)));
                }
            }
        }
        ++read;
    }
    if (read == 0) GTEST_SKIP() << "shared/testdata is not there";
}

}  // namespace
}  // namespace tolvik::engine::testing
