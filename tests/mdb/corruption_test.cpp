// Damaged files must give an error, never a crash or a hang: files cut short at several lengths
// and files with bytes changed in the header and in the catalog's pages.
#include "common/error_catalog.h"
#include "mdb/database.h"
#include "mdb/table_reader.h"

#include "mkmdb.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace tolvik::db;

namespace {

const QString kTestData = QStringLiteral(TOLVIK_TESTDATA_DIR);

// Opens the file and reads every field and every value of every table, as a user's export
// would; answers the first error met, or 0.
int readEverything(const QString& path) {
    const auto database = Database::open(path);
    if (!database) return database.error().number;
    for (const QString& table : (*database)->tableNames()) {
        if (const auto fields = (*database)->fields(table); !fields) return fields.error().number;
        auto reader = (*database)->openTable(table);
        if (!reader) return reader.error().number;
        for (;;) {
            const auto more = (*reader)->next();
            if (!more) return more.error().number;
            if (!*more) break;
            for (int column = 0; column < (*reader)->columnCount(); ++column) (*reader)->value(column);
        }
    }
    return 0;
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

TEST_F(DamagedFile, ACutFileIsRefusedOrReadWithoutCrashing) {
    for (const Source& source : sources()) {
        ASSERT_FALSE(source.bytes.isEmpty());
        const qsizetype size = source.bytes.size();
        const qsizetype page = source.pageSize;
        for (const qsizetype length : {qsizetype(1), qsizetype(100), page - 1, page, 2 * page, 3 * page,
                                       3 * page + 7, size / 4, size / 2, size / 2 + 1, size - page, size - 1}) {
            SCOPED_TRACE(std::string(source.name) + " cut at " + std::to_string(length));
            const int result = readEverything(write(source.bytes.left(length)));
            // A file cut at a page boundary may still hold every page that is in use.
            if (length % page != 0) {
                EXPECT_EQ(result, kUnrecognisedFormat);
            }
        }
    }
}

TEST_F(DamagedFile, ChangedHeaderAndCatalogBytesAreRefusedOrReadWithoutCrashing) {
    std::mt19937 random(20261213);
    for (const Source& source : sources()) {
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
            readEverything(write(bytes));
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

}  // namespace
