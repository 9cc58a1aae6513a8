// Comparisons of number columns with constants, which the table applies before SQLite sees a
// row: the rows are those SQLite's own check gives, in the same order.

#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace tolvik::db::testing {
namespace {

struct BoundCase {
    const char* from;
    const char* condition;
    const char* rows;
};

// Each condition is also run inside IIf, where SQLite sees no comparison it could hand to the
// table; both must give the rows expected.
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
    const Database& db = EngineFixture::instance().database();
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.condition);
        const QString select = QStringLiteral("SELECT 受注.番号 FROM %1 WHERE ").arg(QString::fromUtf8(c.from));
        const QString condition = QString::fromUtf8(c.condition);
        EXPECT_EQ(run(db, select + condition).toStdString(), c.rows);
        EXPECT_EQ(run(db, select + QStringLiteral("IIf(%1, True, False)").arg(condition)).toStdString(), c.rows);
    }
}

}  // namespace
}  // namespace tolvik::db::testing
