// Results of nwind.mdb's stored queries checked against values computed here from the tables
// as mdb-export gives them: a route that shares nothing with the engine.
#include "engine/results/recordset.h"
#include "mdb/database.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace tolvik;
using namespace tolvik::engine;
using namespace tolvik::mdb;

namespace {

// Without this file, or without mdb-export on the path, every test in the fixture skips.
const QString kNwind = QStringLiteral(TOLVIK_TESTDATA_DIR "/nwind.mdb");

// The rows of a table as mdb-export writes them (dates as yyyy-MM-dd), header first.
std::vector<QStringList> exported(const QString& table) {
    // A run that does not finish within 60 seconds, or that exits non-zero, yields an empty
    // vector. Only the subtotals test asserts on that size.
    QProcess process;
    process.start(QStringLiteral("mdb-export"),
                  {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d"), kNwind, table});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Starts with one empty row so the header line fills it, matching the header-first layout the
    // callers index from 1.
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character. Commas and newlines
            // inside quotes stay part of the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') field += text[++i];
            else if (c == u'"') quoted = false;
            else field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            rows.back() << field;
            field.clear();
        } else if (c == u'\n') {
            rows.back() << field;
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    // The final newline leaves an empty row behind, which is dropped here.
    if (rows.back().isEmpty()) rows.pop_back();
    return rows;
}

// A line's amount as the stored expression CCur(UnitPrice*Quantity*(1-Discount)/100)*100
// gives it, in ten-thousandths: the product taken exactly (Discount is a Single, an exact
// binary fraction) and rounded half to even to four places before the final *100.
int64_t lineAmount(const QString& unitPrice, const QString& quantity, const QString& discount) {
    // The price in ten-thousandths: 14.00 becomes 140000.
    const auto price = static_cast<__int128>(std::llround(unitPrice.toDouble() * 10000.0));
    // Discount is parsed as a float and then widened, so it keeps the exact binary value a Single
    // holds.
    const double keep = 1.0 - static_cast<double>(discount.toFloat());
    int exponent = 0;
    // frexp splits keep into a fraction in [0.5, 1) and a power of two. Scaling the fraction by
    // 2^53 gives an exact integer mantissa, so keep = mantissa / 2^(53 − exponent) with no
    // rounding.
    const double fraction = std::frexp(keep, &exponent);
    const auto mantissa = static_cast<__int128>(std::ldexp(fraction, 53));
    const __int128 numerator = price * quantity.toInt() * mantissa;
    // Worked example: price 140000, quantity 12, discount 0. Then keep = 1 = 0.5 · 2^1, mantissa =
    // 2^52 and the denominator is 100 · 2^52. The quotient is 16800, and ×100 gives 1680000, which
    // is 168.0000.
    const __int128 denominator = static_cast<__int128>(100) << (53 - exponent);
    __int128 rounded = numerator / denominator;
    const __int128 twiceRest = (numerator % denominator) * 2;
    // Half-to-even: round up when the remainder exceeds half the denominator, or equals half and
    // the quotient is odd.
    if (twiceRest > denominator || (twiceRest == denominator && rounded % 2 != 0)) ++rounded;
    return static_cast<int64_t>(rounded) * 100;
}

class NwindIndependently : public testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(kNwind)) GTEST_SKIP() << "shared test databases are not present";
        if (QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty())
            GTEST_SKIP() << "mdb-export is not installed";
        // The database is opened once per test, after the skips, and shared by run().
        auto opened = Database::open(kNwind);
        ASSERT_TRUE(opened.ok());
        database = *opened;
    }

    // Returns null on failure, after recording it, so callers assert on the pointer before using
    // it.
    std::unique_ptr<Recordset> run(const char* sql) {
        auto rows = Recordset::open(*database, QString::fromUtf8(sql));
        EXPECT_TRUE(rows.ok()) << sql << ": " << rows.error().message.toStdString();
        return rows ? std::move(*rows) : nullptr;
    }

    // Calls `visit` on each row of the result in turn.
    template <class F>
    static void forEachRow(Recordset& rows, F visit) {
        // A failing moveNext ends the walk through ASSERT, which returns from forEachRow only, not
        // from the test.
        while (!rows.eof()) {
            visit(rows);
            ASSERT_TRUE(rows.moveNext().ok());
        }
    }

    std::shared_ptr<Database> database;
};

// Currency's scaled integer, the unit lineAmount's results are compared in.
int64_t scaled(const Value& currency) { return std::get<Currency>(currency).scaled; }

TEST_F(NwindIndependently, OrderSubtotalsAreTheSumsOfTheirLines) {
    std::map<int, int64_t> expected;
    const auto details = exported(QStringLiteral("Order Details"));
    ASSERT_GT(details.size(), 1u);
    // Columns 0, 2, 3 and 4 of each exported line are read as the order, price, quantity and
    // discount that lineAmount takes. Line amounts are summed per order.
    for (size_t i = 1; i < details.size(); ++i)
        expected[details[i][0].toInt()] += lineAmount(details[i][2], details[i][3], details[i][4]);

    auto rows = run("SELECT OrderID, Subtotal FROM [Order Subtotals]");
    ASSERT_TRUE(rows);
    std::map<int, int64_t> actual;
    forEachRow(*rows, [&](Recordset& r) { actual[std::get<int32_t>(r.value(0))] = scaled(r.value(1)); });
    // The 830 orders must each get exactly the summed amount, with no order missing or extra.
    EXPECT_EQ(actual.size(), 830u);
    EXPECT_EQ(actual, expected);

    auto total = run("SELECT Count(*) AS n, Sum(Subtotal) AS s FROM [Order Subtotals]");
    ASSERT_TRUE(total);
    int64_t expectedTotal = 0;
    for (const auto& [order, amount] : expected) expectedTotal += amount;
    EXPECT_EQ(std::get<int32_t>(total->value(0)), 830);
    EXPECT_EQ(scaled(total->value(1)), expectedTotal);
}

TEST_F(NwindIndependently, TheCrosstabSpreadsTheYearsSalesOverItsQuarters) {
    std::map<int, QString> orderDates;
    const auto orders = exported(QStringLiteral("Orders"));
    for (size_t i = 1; i < orders.size(); ++i) orderDates[orders[i][0].toInt()] = orders[i][3];
    std::map<int, int64_t> byQuarter;
    const auto details = exported(QStringLiteral("Order Details"));
    for (size_t i = 1; i < details.size(); ++i) {
        const QString date = orderDates[details[i][0].toInt()];
        // Only orders dated in 1995 count. Column 3 holds the date as yyyy-MM-dd, from the -T
        // option.
        if (!date.startsWith(QLatin1String("1995-"))) continue;
        // The month maps to its quarter: month 05 gives (5 + 2) / 3 = 2.
        const int quarter = (date.mid(5, 2).toInt() + 2) / 3;
        byQuarter[quarter] += lineAmount(details[i][2], details[i][3], details[i][4]);
    }
    ASSERT_EQ(byQuarter.size(), 4u);

    auto rows = run("SELECT Sum([Qtr 1]) AS q1, Sum([Qtr 2]) AS q2, Sum([Qtr 3]) AS q3, "
                    "Sum([Qtr 4]) AS q4 FROM [Quarterly Orders by Product]");
    ASSERT_TRUE(rows);
    for (int quarter = 1; quarter <= 4; ++quarter)
        EXPECT_EQ(scaled(rows->value(quarter - 1)), byQuarter[quarter]) << "quarter " << quarter;
}

TEST_F(NwindIndependently, TheUnionListsEveryCustomerAndSupplierInCityOrder) {
    std::vector<QStringList> expected;
    // The label put in the fourth column is the table's own name.
    for (const auto& [table, relationship] : {std::pair{"Customers", "Customers"},
                                              std::pair{"Suppliers", "Suppliers"}}) {
        const auto rows = exported(QString::fromLatin1(table));
        const QStringList header = rows.front();
        const auto city = header.indexOf(QStringLiteral("City"));
        const auto company = header.indexOf(QStringLiteral("CompanyName"));
        const auto contact = header.indexOf(QStringLiteral("ContactName"));
        for (size_t i = 1; i < rows.size(); ++i)
            expected.push_back({rows[i][city], rows[i][company], rows[i][contact],
                                QString::fromLatin1(relationship)});
    }
    auto rows = run("SELECT * FROM [Customers and Suppliers by City]");
    ASSERT_TRUE(rows);
    std::vector<QStringList> actual;
    forEachRow(*rows, [&](Recordset& r) {
        QStringList row;
        for (int i = 0; i < 4; ++i) row << std::get<QString>(r.value(i));
        actual.push_back(row);
    });
    ASSERT_EQ(actual.size(), expected.size());
    // Sorted by City, then CompanyName, as the union's ORDER BY says; compare as sets, then
    // check the order.
    auto byKey = [](const QStringList& a, const QStringList& b) {
        return std::tie(a[0], a[1], a[3]) < std::tie(b[0], b[1], b[3]);
    };
    std::vector<QStringList> sortedActual = actual;
    std::sort(sortedActual.begin(), sortedActual.end(), byKey);
    std::sort(expected.begin(), expected.end(), byKey);
    EXPECT_EQ(sortedActual, expected);
    // The order check mirrors the query's ORDER BY: city first, then company for equal cities,
    // both compared case-insensitively.
    for (size_t i = 1; i < actual.size(); ++i) {
        const int city = QString::compare(actual[i - 1][0], actual[i][0], Qt::CaseInsensitive);
        EXPECT_TRUE(city < 0 || (city == 0 && QString::compare(actual[i - 1][1], actual[i][1],
                                                               Qt::CaseInsensitive) <= 0))
            << actual[i][0].toStdString();
    }
}

TEST_F(NwindIndependently, TheTenMostExpensiveProductsAreTheTenHighestPrices) {
    std::vector<std::pair<int64_t, QString>> prices;
    const auto products = exported(QStringLiteral("Products"));
    for (size_t i = 1; i < products.size(); ++i)
        prices.emplace_back(std::llround(products[i][5].toDouble() * 10000.0), products[i][1]);
    std::sort(prices.begin(), prices.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Keeps the ten highest prices, which the stored query's rows must equal in order.
    prices.resize(10);

    auto rows = run("SELECT * FROM [Ten Most Expensive Products]");
    ASSERT_TRUE(rows);
    std::vector<std::pair<int64_t, QString>> actual;
    forEachRow(*rows, [&](Recordset& r) {
        // The query's column 0 is the name and column 1 the price, so they are swapped to match
        // the expected pairs.
        actual.emplace_back(scaled(r.value(1)), std::get<QString>(r.value(0)));
    });
    EXPECT_EQ(actual, prices);
}

}  // namespace
