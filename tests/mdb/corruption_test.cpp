// Damaged files must give a clean error or rows the undamaged file has, never a crash, a hang or
// invented rows: files cut short at several lengths, bytes changed in the header and the catalog.
#include "common/error_catalog.h"
#include "mdb/database.h"
#include "mdb/table_reader.h"

#include "mkmdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>

using namespace tolvik;
using namespace tolvik::mdb;

namespace {

const QString kTestData = QStringLiteral(TOLVIK_TESTDATA_DIR);

// A value as text that tells every two different values apart.
QString textOf(const Value& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return QStringLiteral("null");
            else if constexpr (std::is_same_v<T, Currency>) return u'c' + QString::number(v.scaled);
            else if constexpr (std::is_same_v<T, DateTime>) return u'd' + QString::number(v.days, 'g', 17);
            else if constexpr (std::is_same_v<T, QString>) return u't' + v;
            else if constexpr (std::is_same_v<T, QByteArray>) return u'b' + QString::fromLatin1(v.toHex());
            else if constexpr (std::is_same_v<T, Decimal>) return u'm' + decimalText(v);
            else if constexpr (std::is_same_v<T, ExtendedDateTime>) return u'e' + QString::number(v.ticks);
            else if constexpr (std::is_same_v<T, int64_t>) return u'n' + QString::number(v);
            else return u'n' + QString::number(v, 'g', 17);
        },
        value);
}

// What reading a whole file gave: the first error's number (0 when there was none) and every
// row of the user's tables read whole before it, as its table's name and its values. (A row
// whose reading met the error may hold Nulls for what was lost; the system tables' rows are
// the catalog itself, whose changed bytes no reader can tell from data.)
struct Reading {
    int error = 0;
    std::multiset<QString> rows;

    // The first row read that the undamaged file does not have (as often), if any.
    std::optional<QString> strayRow(const Reading& whole) const {
        for (auto row = rows.begin(); row != rows.end(); row = rows.upper_bound(*row))
            if (rows.count(*row) > whole.rows.count(*row)) return row->left(200);
        return std::nullopt;
    }
};

// Opens the file and reads every field and every value of every table, as a user's export
// would, up to the first error.
Reading readEverything(const QString& path) {
    Reading reading;
    const auto database = Database::open(path);
    if (!database) return {database.error().number, {}};
    for (const QString& table : (*database)->tableNames()) {
        if (const auto fields = (*database)->fields(table); !fields) return {fields.error().number, reading.rows};
        auto reader = (*database)->openTable(table);
        if (!reader) return {reader.error().number, reading.rows};
        const bool kept = !table.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive);
        std::optional<QString> row;
        for (;;) {
            const auto more = (*reader)->next();
            if (!more) return {more.error().number, reading.rows};
            if (row) reading.rows.insert(*row);
            if (!*more) break;
            row = table;
            for (int column = 0; column < (*reader)->columnCount(); ++column)
                *row += u'\t' + textOf((*reader)->value(column));
            if (!kept) row.reset();
        }
    }
    return reading;
}

QByteArray fixtureBytes(const QString& dir) {
    mkmdb::Database db;
    auto& table = db.addTable("顧客", {{"番号", mkmdb::dbLong}, {"名前", mkmdb::dbText, 50},
                                      {"備考", mkmdb::dbMemo}, {"写真", mkmdb::dbLongBinary}});
    for (int i = 0; i < 300; ++i)
        table.addRow({i, "名前" + std::to_string(i), std::string(static_cast<size_t>(i * 37), 'm'),
                      QByteArray(i * 11, static_cast<char>(i))});
    const QString path = dir + QStringLiteral("/fixture.mdb");
    if (!db.write(path.toStdString())) return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

struct Source {
    const char* name;
    QByteArray bytes;
    int pageSize;
};

class DamagedFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::vector<Source> sources() {
        std::vector<Source> all{{"mkmdb fixture", fixtureBytes(dir.path()), 4096}};
        for (const auto& [name, pageSize] : {std::pair{"testV1997.mdb", 2048}, std::pair{"nwind.mdb", 2048},
                                             std::pair{"testV2000.mdb", 4096}}) {
            QFile file(kTestData + QLatin1Char('/') + QLatin1String(name));
            if (file.open(QIODevice::ReadOnly)) all.push_back({name, file.readAll(), pageSize});
        }
        return all;
    }

    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("damaged.mdb"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(DamagedFile, ACutFileIsRefusedOrGivesOnlyRowsOfTheWholeFile) {
    for (const Source& source : sources()) {
        ASSERT_FALSE(source.bytes.isEmpty());
        const Reading whole = readEverything(write(source.bytes));
        ASSERT_EQ(whole.error, 0) << source.name;
        const qsizetype size = source.bytes.size();
        const qsizetype page = source.pageSize;
        for (const qsizetype length : {qsizetype(1), qsizetype(100), page - 1, page, 2 * page, 3 * page,
                                       3 * page + 7, size / 4, size / 2, size / 2 + 1, size - page, size - 1}) {
            SCOPED_TRACE(std::string(source.name) + " cut at " + std::to_string(length));
            const Reading cut = readEverything(write(source.bytes.left(length)));
            // A file cut at a page boundary may still hold every page that is in use.
            if (length % page != 0 || cut.error != 0) {
                EXPECT_EQ(cut.error, kUnrecognisedFormat);
            }
            const std::optional<QString> stray = cut.strayRow(whole);
            EXPECT_FALSE(stray) << stray->toStdString();
        }
    }
}

TEST_F(DamagedFile, ChangedHeaderAndCatalogBytesAreRefusedOrGiveOnlyRowsOfTheWholeFile) {
    std::mt19937 random(20261213);
    for (const Source& source : sources()) {
        const Reading whole = readEverything(write(source.bytes));
        ASSERT_EQ(whole.error, 0) << source.name;
        // The header, the catalog's definition page and the first pages after it, where
        // the catalog's rows are.
        const qsizetype span = std::min<qsizetype>(source.bytes.size(), 8 * source.pageSize);
        std::uniform_int_distribution<qsizetype> offset(0, span - 1);
        std::uniform_int_distribution<int> bits(1, 255);
        for (int variant = 0; variant < 60; ++variant) {
            QByteArray bytes = source.bytes;
            for (int flips = 0; flips < 1 + variant % 4; ++flips) {
                const qsizetype at = offset(random);
                bytes[at] = static_cast<char>(bytes[at] ^ bits(random));
            }
            SCOPED_TRACE(std::string(source.name) + " variant " + std::to_string(variant));
            const Reading changed = readEverything(write(bytes));
            // A changed header may say that the file is encrypted.
            EXPECT_TRUE(changed.error == 0 || changed.error == kUnrecognisedFormat || changed.error == kBadPassword)
                << changed.error;
            const std::optional<QString> stray = changed.strayRow(whole);
            EXPECT_FALSE(stray) << stray->toStdString();
        }
    }
}

TEST_F(DamagedFile, AMemoWhosePagesAreLostReadsAsNullAndEndsThePassWithAnError) {
    mkmdb::Database description;
    description.addTable("T", {{"memo", mkmdb::dbMemo}}).addRow({std::string(20000, 'Q')}).addRow({"after"});
    const QString path = dir.filePath(QStringLiteral("memo.mdb"));
    ASSERT_TRUE(description.write(path.toStdString()).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The page that holds the memo's characters stops being a data page.
    const qsizetype at = bytes.indexOf(QByteArray(64, 'Q'));
    ASSERT_GT(at, 0);
    bytes[at - at % 4096] = '\x07';

    const auto database = Database::open(write(bytes));
    ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
    auto reader = (*database)->openTable(QStringLiteral("T"));
    ASSERT_TRUE(reader.ok());
    ASSERT_TRUE(*(*reader)->next());
    EXPECT_TRUE(isNull((*reader)->value(0)));
    const auto more = (*reader)->next();
    ASSERT_FALSE(more.ok());
    EXPECT_EQ(more.error().number, kUnrecognisedFormat);
}

TEST_F(DamagedFile, APageOfATableThatIsNoLongerItsDataPageIsDamageNamingTheTable) {
    QFile nwind(kTestData + QStringLiteral("/nwind.mdb"));
    if (!nwind.open(QIODevice::ReadOnly)) GTEST_SKIP() << "the shared test data folder is absent";
    QByteArray bytes = nwind.readAll();
    constexpr qsizetype kPageSize = 2048;
    constexpr qsizetype kOrdersPage = 521;  // one of the pages Orders' usage map marks
    const auto database = Database::open(write(bytes.replace(kOrdersPage * kPageSize, kPageSize, QByteArray(kPageSize, '\0'))));
    ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
    for (const QString& table : (*database)->tableNames()) {
        SCOPED_TRACE(table.toStdString());
        auto reader = (*database)->openTable(table);
        ASSERT_TRUE(reader.ok());
        tolvik::Result<bool> more = true;
        int rows = -1;
        while (more.ok() && *more) {
            more = (*reader)->next();
            ++rows;
        }
        if (table != QStringLiteral("Orders")) {
            EXPECT_TRUE(more.ok()) << more.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(more.ok()) << rows << " rows read in silence";
        EXPECT_EQ(more.error().number, kUnrecognisedFormat);
        EXPECT_TRUE(more.error().message.contains(QStringLiteral("'Orders'"))) << more.error().message.toStdString();
    }
}

// A table of this fixture and where its definition and pages are, found in the file's bytes:
// 受注 (番号 Long, 金額 Currency, 名前 Text, 備考 Memo) with 200 rows, the first row's memo long
// enough for a long value page.
struct OrdersFixture {
    static constexpr qsizetype kPage = 4096;
    QByteArray bytes;
    qsizetype definition = 0;  // the offset of 受注's table definition page
    qsizetype dataPage = 0;    // the offset of its first data page
    qsizetype longValuePage = 0;

    explicit OrdersFixture(const QString& folder) {
        mkmdb::Database db;
        auto& orders = db.addTable("受注", {{"番号", mkmdb::dbLong}, {"金額", mkmdb::dbCurrency},
                                          {"名前", mkmdb::dbText, 20}, {"備考", mkmdb::dbMemo}});
        for (int i = 1; i <= 200; ++i)
            orders.addRow({i, mkmdb::currency(i), "ZQ" + std::to_string(i), i == 1 ? std::string(3000, 'M') : std::string("m")});
        const QString path = folder + QStringLiteral("/orders.mdb");
        EXPECT_TRUE(db.write(path.toStdString()).ok());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        for (qsizetype page = kPage; page + kPage <= bytes.size(); page += kPage) {
            const QByteArray content = bytes.mid(page, kPage);
            if (content[0] != 1) continue;
            if (content.mid(4, 4) == "LVAL") longValuePage = page;
            else if (!dataPage && (content.contains(QByteArray("Z\0Q\0", 4)) || content.contains("ZQ1")))
                dataPage = page;
        }
        if (dataPage) definition = qFromLittleEndian<uint32_t>(bytes.constData() + dataPage + 4) * kPage;
    }

    // The offset of column `column`'s entry in the table definition.
    qsizetype columnEntry(int column) const {
        const auto realIndexes = qFromLittleEndian<uint32_t>(bytes.constData() + definition + 51);
        return definition + 63 + 12 * realIndexes + 25 * column;
    }
};

// One changed byte in a table's definition or pages must not read as other data: a column
// definition the format cannot hold (a column name with a control character among them), rows fewer than the definition counts, a memo on a page
// that is not a long value page are each damage naming the table.
TEST_F(DamagedFile, DamagedDefinitionsAndLostRowsAreDamageNamingTheTable) {
    const OrdersFixture fixture(dir.path());
    ASSERT_TRUE(fixture.definition && fixture.dataPage && fixture.longValuePage);
    ASSERT_EQ(readEverything(write(fixture.bytes)).error, 0);
    const struct {
        const char* what;
        std::function<void(QByteArray&)> change;
    } cases[] = {
        {"a type byte 0", [&](QByteArray& b) { b[fixture.columnEntry(0)] = 0; }},
        {"a variable column's index 0x80", [&](QByteArray& b) { b[fixture.columnEntry(2) + 7] = char(0x80); }},
        {"a Currency column retyped as Memo", [&](QByteArray& b) { b[fixture.columnEntry(1)] = 12; }},
        {"a control character in a column's name", [&](QByteArray& b) {
             const qsizetype at = b.indexOf(QByteArray("\x6a\x75\xf7\x53", 4), fixture.definition);  // 番号
             b[at] = 0x0d;
             b[at + 1] = 0;
         }},
        {"a data page's row count one less", [&](QByteArray& b) {
             const qsizetype at = fixture.dataPage + 0x0c;
             qToLittleEndian<uint16_t>(qFromLittleEndian<uint16_t>(b.constData() + at) - 1, b.data() + at);
         }},
        {"a long value page marked as the table's data page", [&](QByteArray& b) {
             b.replace(fixture.longValuePage + 4, 4, b.mid(fixture.dataPage + 4, 4));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = fixture.bytes;
        c.change(bytes);
        const auto database = Database::open(write(bytes));
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        tolvik::Result<bool> more = true;
        if (auto reader = (*database)->openTable(QStringLiteral("受注")); !reader) {
            more = reader.error();
        } else {
            while (more.ok() && *more) {
                more = (*reader)->next();
                if (more.ok() && *more)
                    for (int column = 0; column < (*reader)->columnCount(); ++column) (*reader)->value(column);
            }
        }
        ASSERT_FALSE(more.ok());
        EXPECT_EQ(more.error().number, kUnrecognisedFormat);
        EXPECT_TRUE(more.error().message.contains(QStringLiteral("'受注'"))) << more.error().message.toStdString();
    }
}

}  // namespace
