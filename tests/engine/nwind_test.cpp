// Results on a real database (shared/testdata/nwind.mdb, Jet 3) checked against values
// computed by an independent route: mdb-export's text of the same tables.
#include "engine_fixture.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

namespace tolvik::engine::testing {
namespace {

// The path is fixed when compiling from TOLVIK_TESTDATA_DIR; SetUp skips every test when the file
// is absent.
const QString kNwind = QStringLiteral(TOLVIK_TESTDATA_DIR "/nwind.mdb");

// mdb-export's rows: a header line, then one line per row, text in double quotes.
QList<QStringList> exported(const QString& table) {
    // mdb-export is given the database and the table name; waitForFinished(-1) waits with no
    // timeout.
    QProcess p;
    p.start(QStringLiteral("mdb-export"), {kNwind, table});
    p.waitForFinished(-1);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // The loop is a small CSV state machine. Inside quotes, commas and newlines stay in the field,
    // and a doubled quote adds one quote. Outside quotes, carriage returns are dropped. A row is
    // stored only at a newline, so a last line without one is lost. Example: "a""b",c followed by
    // a newline gives the row [a"b, c].
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') field += c, ++i;
            else if (c == u'"') quoted = false;
            else field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    return rows;
}

class Nwind : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(kNwind)) GTEST_SKIP() << "shared/testdata/nwind.mdb is not there";
        auto opened = mdb::Database::open(kNwind);
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        db_ = *opened;
    }
    std::shared_ptr<mdb::Database> db_;
};

TEST_F(Nwind, EveryTableCountsAsManyRowsAsMdbExportWrites) {
    for (const QString& table : db_->tableNames()) {
        // System tables are skipped by their MSys prefix, whatever its case.
        if (table.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive)) continue;
        // One line of the export is the header, hence the minus one.
        const qsizetype rows = exported(table).size() - 1;
        EXPECT_EQ(run(*db_, QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)).toStdString(), std::to_string(rows))
            << table.toStdString();
    }
}

TEST_F(Nwind, SumsAndFiltersAgreeWithTheExportedText) {
    const auto details = exported(QStringLiteral("Order Details"));
    // Columns are found by name in the header row, so the export's column order does not matter.
    const int price = int(details[0].indexOf(QStringLiteral("UnitPrice")));
    const int quantity = int(details[0].indexOf(QStringLiteral("Quantity")));
    double amount = 0;
    qint64 pieces = 0, large = 0;
    for (qsizetype i = 1; i < details.size(); ++i) {
        const qint64 q = details[i][quantity].toLongLong();
        pieces += q;
        // The expected amount is computed in double from the exported text; EXPECT_NEAR below
        // allows half a cent between the two routes.
        amount += details[i][price].toDouble() * double(q);
        large += q >= 50 ? 1 : 0;
    }
    EXPECT_EQ(run(*db_, QStringLiteral("SELECT SUM(Quantity) FROM [Order Details]")).toStdString(), std::to_string(pieces));
    EXPECT_EQ(run(*db_, QStringLiteral("SELECT COUNT(*) FROM [Order Details] WHERE Quantity >= 50")).toStdString(),
              std::to_string(large));
    const double engine = run(*db_, QStringLiteral("SELECT SUM(UnitPrice * Quantity) FROM [Order Details]")).toDouble();
    EXPECT_NEAR(engine, amount, 0.005);

    const auto orders = exported(QStringLiteral("Orders"));
    const int country = int(orders[0].indexOf(QStringLiteral("ShipCountry")));
    const int customer = int(orders[0].indexOf(QStringLiteral("CustomerID")));
    qint64 germany = 0;
    QSet<QString> customers;
    for (qsizetype i = 1; i < orders.size(); ++i) {
        germany += orders[i][country] == u"Germany" ? 1 : 0;
        customers.insert(orders[i][customer]);
    }
    // The export count matches "Germany" exactly, while the statement writes 'GERMANY', so the
    // test requires the engine to compare text without regard to case.
    EXPECT_EQ(run(*db_, QStringLiteral("SELECT COUNT(*) FROM Orders WHERE ShipCountry = 'GERMANY'")).toStdString(),
              std::to_string(germany));
    EXPECT_EQ(run(*db_, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT CustomerID FROM Orders) AS c")).toStdString(),
              std::to_string(customers.size()));
    // Expects the join to give exactly as many rows as the detail table has, so each detail row
    // must meet exactly one order.
    EXPECT_EQ(run(*db_, QStringLiteral("SELECT COUNT(*) FROM Orders INNER JOIN [Order Details] ON Orders.OrderID = "
                                       "[Order Details].OrderID"))
                  .toStdString(),
              std::to_string(details.size() - 1));
}

TEST_F(Nwind, TheValuePickerStatementListsDistinctValues) {
    const auto customers = exported(QStringLiteral("Customers"));
    const int country = int(customers[0].indexOf(QStringLiteral("Country")));
    QSet<QString> countries;
    for (qsizetype i = 1; i < customers.size(); ++i) countries.insert(customers[i][country]);
    // run's text holds one row per line, so splitting on newlines gives one entry per group.
    const QStringList listed = run(*db_, QStringLiteral("SELECT Country FROM Customers GROUP BY Country")).split(u'\n');
    EXPECT_EQ(listed.size(), countries.size());
    QStringList sorted = listed;
    // The GROUP BY output must already be in case-insensitive order; sorting a copy and comparing
    // checks this.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(listed, sorted);
}

TEST_F(Nwind, TextOfTheWesternCodePageReadsAndMatches) {
    // The upper-case accented value must match the stored city, which needs both the code page
    // decoding and the case folding of É; the expected count is 5.
    EXPECT_EQ(run(*db_, QStringLiteral("SELECT COUNT(*) FROM Customers WHERE City = 'MÉXICO D.F.'")).toStdString(), "5");
    // Only requires that the statement on the table with an umlaut in its name does not fail, that
    // is, run's text does not begin with "error".
    EXPECT_NE(run(*db_, QStringLiteral("SELECT COUNT(*) FROM [Umsätze]")).left(5).toStdString(), "error");
}

}  // namespace
}  // namespace tolvik::engine::testing
