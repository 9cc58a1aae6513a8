/*
 * Builds three test databases on first use, each written by mkmdb under the fixture's dir_ and
 * opened with mdb::Database::open. It also gives helpers that run SQL against them. Each
 * instance() returns a function-local static, so a database is built once per test process and
 * shared by every test. A failed write or open is kept in database_ as an error rather than
 * thrown. open() fixes the snapshot clock at 2024-03-10 12:00, and run() renders every row through
 * render(), turning any failure into "error <number>".
 */
#include "engine_fixture.h"

#include "common/day_count.h"
#include "common/number_text.h"

#include "mkmdb.h"

#include <QStringList>

#include <limits>

namespace tolvik::engine::testing {

EngineFixture& EngineFixture::instance() {
    // Built on the first call and kept until the process ends; C++ makes that first initialisation
    // thread-safe.
    static EngineFixture fixture;
    return fixture;
}

// database_ starts as an empty Error and holds an error until the open below succeeds.
EngineFixture::EngineFixture() : database_(Error{}) {
    path_ = dir_.filePath(QStringLiteral("engine.mdb"));
    mkmdb::Database db;
    auto& orders = db.addTable("受注", {{"番号", mkmdb::dbLong},
                                        {"得意先", mkmdb::dbText, 50},
                                        {"金額", mkmdb::dbCurrency},
                                        {"受注日", mkmdb::dbDate},
                                        {"数量", mkmdb::dbInteger},
                                        {"済", mkmdb::dbBoolean},
                                        {"備考", mkmdb::dbMemo},
                                        {"率", mkmdb::dbDouble},
                                        {"区分", mkmdb::dbByte}});
    using mkmdb::currency;
    using mkmdb::dateTime;
    using mkmdb::null;
    // The second currency argument counts ten-thousandths: currency(1000, 5000) is 1000.5 and
    // currency(0, 2000) is 0.2. Rows 3 and 5 leave different fields null, so every column has a
    // null somewhere.
    orders.addRow({1, "山田商事", currency(1000, 5000), dateTime(2024, 3, 1), 10, true, "memo a", 0.5, 1});
    orders.addRow({2, "yamada", currency(250, 2500), dateTime(2024, 3, 5, 10, 30), 5, false, null, 1.25, 2});
    orders.addRow({3, "YAMADA", currency(0, 1000), dateTime(2024, 2, 5), null, true, "x", null, 1});
    orders.addRow({4, "鈴木商店", null, dateTime(2024, 3, 5), 3, false, "b", 2.0, 2});
    orders.addRow({5, null, currency(0, 2000), null, 7, true, null, 0.1, 3});
    orders.addRow({6, "Abc", currency(0, 3000), dateTime(2023, 12, 31), 1, false, "c", 3.5, 1});
    // The table name contains a space. It has two lines for order 1, none for orders 3, 5 and 6,
    // and one for order 9, which has no 受注 row.
    auto& lines = db.addTable("Order Lines", {{"受注番号", mkmdb::dbLong}, {"品名", mkmdb::dbText, 50}, {"単価", mkmdb::dbCurrency}});
    lines.addRow({1, "りんご", currency(100)});
    lines.addRow({1, "みかん", currency(50, 5000)});
    lines.addRow({2, "りんご", currency(100)});
    lines.addRow({4, "ぶどう", currency(300)});
    lines.addRow({9, "なし", currency(80)});
    // Holds 山田商事, YAMADA and 鈴木商店 as in 受注. The lowercase yamada of order 2 has no row here.
    auto& customers = db.addTable("得意先", {{"名前", mkmdb::dbText, 50}, {"地域", mkmdb::dbText, 20}});
    customers.addRow({"山田商事", "関東"});
    customers.addRow({"YAMADA", "近畿"});
    customers.addRow({"鈴木商店", "関東"});
    const auto written = db.write(path_.toStdString());
    if (!written) {
        // Leaves the write error in database_ and skips the open.
        database_ = written.error();
        return;
    }
    database_ = mdb::Database::open(path_);
}

CurrencyFixture& CurrencyFixture::instance() {
    static CurrencyFixture fixture;
    return fixture;
}

CurrencyFixture::CurrencyFixture() : database_(Error{}) {
    const QString path = dir_.filePath(QStringLiteral("currency.mdb"));
    mkmdb::Database db;
    auto& safe = db.addTable("金庫", {{"番号", mkmdb::dbLong}, {"V", mkmdb::dbCurrency}, {"W", mkmdb::dbCurrency}});
    using mkmdb::null;
    // The extreme raw values, 922337203685477.5807 and -922337203685477.5808, which the currency
    // tests expect back unchanged.
    const mkmdb::Currency largest{std::numeric_limits<int64_t>::max()};
    const mkmdb::Currency smallest{std::numeric_limits<int64_t>::min()};
    const auto trillionAndABit = mkmdb::currency(1000000000000, 1);
    safe.addRow({1, largest, largest});
    safe.addRow({2, smallest, mkmdb::currency(0)});
    safe.addRow({3, trillionAndABit, trillionAndABit});
    // V is 0.0001 below W, the one row where V < W holds by a single unit besides row 2.
    safe.addRow({4, mkmdb::currency(99999999999999, 9999), mkmdb::currency(100000000000000)});
    // Rows 5 and 6 each have one null, in W and in V.
    safe.addRow({5, trillionAndABit, null});
    safe.addRow({6, null, mkmdb::currency(1)});
    const auto written = db.write(path.toStdString());
    database_ = written ? mdb::Database::open(path) : Result<std::shared_ptr<mdb::Database>>(written.error());
}

ExactFixture& ExactFixture::instance() {
    static ExactFixture fixture;
    return fixture;
}

ExactFixture::ExactFixture() : database_(Error{}) {
    path_ = dir_.filePath(QStringLiteral("exact.mdb"));
    mkmdb::Database db;
    // Precision 28 with scale 28 puts all digits after the point. W gets no scale set, and S is 10
    // digits with 2 decimals.
    mkmdb::Column fraction{"F", mkmdb::dbDecimal};
    fraction.precision = 28;
    fraction.scale = 28;
    mkmdb::Column whole{"W", mkmdb::dbDecimal};
    whole.precision = 28;
    mkmdb::Column amount{"S", mkmdb::dbDecimal};
    amount.precision = 10;
    amount.scale = 2;
    auto& exact = db.addTable("精密", {{"番号", mkmdb::dbLong}, fraction, whole, amount, {"B", mkmdb::dbBigInt},
                                       {"C", mkmdb::dbCurrency}});
    using mkmdb::currency;
    using mkmdb::null;
    // Decimals are given as strings, so digits beyond a double's reach are kept. 9007199254740993
    // is 2^53 + 1, which a double cannot hold, next to 2^53 in row 3.
    exact.addRow({1, "-0.0784734499180612994241100748", "9999999999999999999999999999", "1.50", int64_t(9007199254740993),
                  currency(1, 5000)});
    exact.addRow({2, "0.0000000000000000000000000001", "-9999999999999999999999999999", "1.5",
                  std::numeric_limits<int64_t>::min(), currency(2)});
    // Whole numbers given to decimal columns, including -1 for the 2-decimal S.
    exact.addRow({3, "0.0000000000000000000000000002", 1, -1, int64_t(9007199254740992), currency(-1)});
    exact.addRow({4, null, 4, null, 42, null});
    exact.addRow({5, "0.5", "9999999999999999999999999998", "100000.25", null, currency(100000, 2500)});
    const auto written = db.write(path_.toStdString());
    database_ = written ? mdb::Database::open(path_) : Result<std::shared_ptr<mdb::Database>>(written.error());
}

// Renders each variant alternative in turn. Dates go through their day count, binary becomes hex,
// and floats use single precision digits. The final branch prints the remaining integer types with
// QString::number.
QString render(const mdb::Value& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return QStringLiteral("Null");
            else if constexpr (std::is_same_v<T, bool>) return v ? QStringLiteral("True") : QStringLiteral("False");
            else if constexpr (std::is_same_v<T, Currency>) return currencyText(v);
            else if constexpr (std::is_same_v<T, float>) return numberText(v, kSingleDigits);
            else if constexpr (std::is_same_v<T, double>) return numberText(v);
            else if constexpr (std::is_same_v<T, mdb::DateTime>) return dayCountText(v.days);
            else if constexpr (std::is_same_v<T, QString>) return v;
            else if constexpr (std::is_same_v<T, QByteArray>) return QString::fromLatin1(v.toHex());
            else if constexpr (std::is_same_v<T, Decimal>) return decimalText(v);
            else if constexpr (std::is_same_v<T, ExtendedDateTime>) return extendedDateTimeText(v);
            else return QString::number(v);
        },
        value);
}

Result<std::unique_ptr<Recordset>> open(const mdb::Database& database, const QString& sql) {
    SnapshotOptions options;
    // A fixed moment, so Date() and Now() give the same results on every run.
    options.now = QDateTime(QDate(2024, 3, 10), QTime(12, 0));
    return Recordset::open(database, sql, options);
}

QString run(const mdb::Database& database, const QString& sql) {
    auto rs = open(database, sql);
    // Only the error number is kept; the message is dropped.
    if (!rs) return QStringLiteral("error %1").arg(rs.error().number);
    QStringList rows;
    while (!(*rs)->eof()) {
        QStringList values;
        for (int i = 0; i < (*rs)->fields().size(); ++i) values.append(render((*rs)->value(i)));
        rows.append(values.join(u'|'));
        // A failed move discards the rows rendered so far and reports only the error.
        if (auto moved = (*rs)->moveNext(); !moved) return QStringLiteral("error %1").arg(moved.error().number);
    }
    // An empty result gives an empty string.
    return rows.join(u'\n');
}

}  // namespace tolvik::engine::testing
