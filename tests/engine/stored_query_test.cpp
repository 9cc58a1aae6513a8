/*
 * Checks `storedQuery` against the shared sample files. It covers the kind each named query
 * rebuilds to, and that every query rebuilds to non-empty text without NUL characters. It also
 * checks how form references and declared parameters appear, and the error for a name that gives
 * no stored query. Each test opens its file from `TOLVIK_TESTDATA_DIR` and skips when the file is
 * absent. The kinds are covered by one parameterised test over pairs of file and query name.
 */
#include "engine/stored/stored_query.h"
#include "mdb/database.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using tolvik::mdb::Database;
using tolvik::engine::QueryKind;
using tolvik::engine::storedQuery;

namespace {

// Returns null when the file is missing so the caller can skip. A file that exists but fails to
// open is recorded as a test failure and also gives null.
std::shared_ptr<Database> openTestDatabase(const char* file) {
    const QString path = QStringLiteral(TOLVIK_TESTDATA_DIR "/") + QLatin1String(file);
    if (!QFileInfo::exists(path)) return nullptr;
    auto database = Database::open(path);
    EXPECT_TRUE(database.ok()) << database.error().message.toStdString();
    return database ? *database : nullptr;
}

struct KindCase {
    const char* file;
    const char* query;
    QueryKind kind;
};

// gtest prints a parameter with this, so a failing instance is named by its file and query.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.file << ": " << c.query; }

class StoredQueryOfFile : public testing::TestWithParam<KindCase> {};

TEST_P(StoredQueryOfFile, HasItsKind) {
    const KindCase& c = GetParam();
    const auto database = openTestDatabase(c.file);
    if (!database) GTEST_SKIP() << "shared test databases are not present";
    const auto query = storedQuery(*database, QString::fromUtf8(c.query));
    ASSERT_TRUE(query.ok()) << query.error().message.toStdString();
    EXPECT_EQ(query->kind, c.kind);
    // The returned name is compared with the name asked for; the case-insensitive lookup is
    // checked separately.
    EXPECT_EQ(query->name, QString::fromUtf8(c.query));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, StoredQueryOfFile,
    testing::Values(KindCase{"nwind.mdb", "Invoices", QueryKind::Select},
                    KindCase{"nwind.mdb", "Customers and Suppliers by City", QueryKind::Union},
                    KindCase{"nwind.mdb", "Quarterly Orders by Product", QueryKind::Crosstab},
                    KindCase{"queryTestV2000.mdb", "SelectQuery", QueryKind::Select},
                    KindCase{"queryTestV2000.mdb", "UpdateQuery", QueryKind::Update},
                    KindCase{"queryTestV2000.mdb", "AppendQuery", QueryKind::Append},
                    KindCase{"queryTestV2000.mdb", "DeleteQuery", QueryKind::Delete},
                    KindCase{"queryTestV2000.mdb", "MakeTableQuery", QueryKind::MakeTable},
                    KindCase{"queryTestV2000.mdb", "CrosstabQuery", QueryKind::Crosstab},
                    KindCase{"queryTestV2000.mdb", "UnionQuery", QueryKind::Union},
                    KindCase{"queryTestV2000.mdb", "PassthroughQuery", QueryKind::PassThrough},
                    KindCase{"queryTestV2000.mdb", "DataDefinitionQuery",
                             QueryKind::DataDefinition}));

// `GTEST_SKIP` leaves the whole test, so a missing first file also skips the second. Each file
// must hold at least one query, so the loop cannot pass by checking nothing.
TEST(StoredQuery, EveryQueryOfTheSampleFilesRebuilds) {
    for (const char* file : {"nwind.mdb", "queryTestV2000.mdb"}) {
        const auto database = openTestDatabase(file);
        if (!database) GTEST_SKIP() << "shared test databases are not present";
        ASSERT_FALSE(database->queryNames().isEmpty()) << file;
        for (const QString& name : database->queryNames()) {
            const auto query = storedQuery(*database, name);
            ASSERT_TRUE(query.ok()) << file << ": " << query.error().message.toStdString();
            EXPECT_FALSE(query->sql.isEmpty()) << name.toStdString();
            // A NUL character anywhere in the rebuilt text fails the query.
            EXPECT_FALSE(query->sql.contains(QChar(0))) << name.toStdString();
        }
    }
}

TEST(StoredQuery, KeepsFormReferencesAsStored) {
    const auto database = openTestDatabase("nwind.mdb");
    if (!database) GTEST_SKIP() << "shared test databases are not present";
    // The name is given in lower case; the lookup still finds the query and returns its name in
    // the stored case.
    const auto filter = storedQuery(*database, QStringLiteral("invoices filter"));
    ASSERT_TRUE(filter.ok());
    EXPECT_EQ(filter->name, QStringLiteral("Invoices Filter"));
    EXPECT_TRUE(filter->sql.contains(QStringLiteral("=[Forms]![Orders]![OrderID]")));
    // A form reference that only appears in WHERE stays as text in the statement and adds no
    // parameter.
    EXPECT_TRUE(filter->parameters.isEmpty());

    const auto byYear = storedQuery(*database, QStringLiteral("Sales by Year"));
    ASSERT_TRUE(byYear.ok());
    ASSERT_EQ(byYear->parameters.size(), 2);
    // A declared form reference keeps its stored name, `!`-separated and unbracketed, while the
    // rebuilt PARAMETERS clause brackets each part and writes its type as DateTime.
    EXPECT_EQ(byYear->parameters[0].name, QStringLiteral("Forms!Sales by Year Dialog!BeginningDate"));
    EXPECT_EQ(byYear->parameters[0].typeCode, tolvik::mdb::dbDate);
    EXPECT_TRUE(byYear->sql.startsWith(
        QStringLiteral("PARAMETERS [Forms]![Sales by Year Dialog]![BeginningDate] DateTime, ")));
}

TEST(StoredQuery, AnUnknownNameIsError3078) {
    const auto database = openTestDatabase("nwind.mdb");
    if (!database) GTEST_SKIP() << "shared test databases are not present";
    // Both names must fail with 3078, and the message must contain the name asked for.
    for (const QString& name : {QStringLiteral("No Such Query"), QStringLiteral("Orders")}) {
        const auto query = storedQuery(*database, name);
        ASSERT_FALSE(query.ok());
        EXPECT_EQ(query.error().number, 3078);
        EXPECT_TRUE(query.error().message.contains(name));
    }
}

}  // namespace
