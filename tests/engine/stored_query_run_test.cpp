/*
 * Runs stored queries through the engine as `SELECT * FROM [name]` and compares what they give
 * with what `storedQueryFields` lists for them. Tests over the shared sample files open them from
 * `TOLVIK_TESTDATA_DIR` and skip when a file is absent. The fixture tests use the query fixture
 * database of the fixture tests. Queries that cannot run are checked for the engine's error
 * number: too few parameters, `kTooComplex` for queries that read each other in a cycle,
 * `kInvalidOperation` for a delete, `kCancelled` under a set cancel flag. Crosstab listings are
 * checked to hold the row headings followed by one column per heading, in listed order when PIVOT
 * has an In list and in sorted order otherwise.
 */
#include "common/error_catalog.h"
#include "engine/results/query_fields.h"
#include "engine/results/recordset.h"
#include "engine/stored/query_rebuilder.h"
#include "engine/stored/stored_query.h"
#include "engine/syntax/parser.h"
#include "mdb/database.h"
#include "query_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

using namespace tolvik;
using namespace tolvik::engine;
using namespace tolvik::mdb;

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

// The name is bracketed so names with spaces, such as "Sales by Year", form one identifier. On
// failure this returns null after a non-fatal failure naming the query.
std::unique_ptr<Recordset> fromQuery(const Database& database, const QString& name) {
    auto rows = Recordset::open(database, QStringLiteral("SELECT * FROM [%1]").arg(name));
    EXPECT_TRUE(rows.ok()) << name.toStdString() << ": " << rows.error().message.toStdString();
    return rows ? std::move(*rows) : nullptr;
}

// Returns 0 when the statement opens, otherwise the engine's error number, so a refusal can be
// compared with a catalog constant and a success fails that comparison.
int errorOfQuery(const Database& database, const QString& name) {
    auto rows = Recordset::open(database, QStringLiteral("SELECT * FROM [%1]").arg(name));
    return rows ? 0 : rows.error().number;
}

// The stored queries of the sample files that do not run, and the engine's error for each:
// parameters (declared, or form references) are missing; the crosstab of queryTestV2000.mdb
// has an aggregate in its WHERE clause and its union reads no tables; the rest give no rows.
const std::map<QString, int>& refusedSampleQueries() {
    // Built once on the first call and returned by reference. A sample query not named here is
    // expected to run, and its fields must match its listing.
    static const std::map<QString, int> refused{
        {QStringLiteral("Employee Sales by Country"), kTooFewParameters},
        {QStringLiteral("Invoices Filter"), kTooFewParameters},
        {QStringLiteral("Sales by Year"), kTooFewParameters},
        {QStringLiteral("CrosstabQuery"), kAggregateMisuse},
        {QStringLiteral("UnionQuery"), kTooFewParameters},
        {QStringLiteral("UpdateQuery"), kInvalidOperation},
        {QStringLiteral("AppendQuery"), kInvalidOperation},
        {QStringLiteral("DeleteQuery"), kInvalidOperation},
        {QStringLiteral("MakeTableQuery"), kInvalidOperation},
        {QStringLiteral("PassthroughQuery"), kInvalidOperation},
        {QStringLiteral("DataDefinitionQuery"), kInvalidOperation},
    };
    return refused;
}

// Each query must rebuild, and those whose kind returns rows must parse. A refused query must give
// its listed error. Any other query must open, with fields matching `storedQueryFields` in count,
// name and type, position by position.
TEST(StoredQueryRun, EverySampleQueryParsesAndRunsOrFailsAsTheEngineDoes) {
    for (const char* file : {"nwind.mdb", "queryTestV2000.mdb"}) {
        const auto database = openTestDatabase(file);
        // `GTEST_SKIP` leaves the whole test, so a missing first file also skips the second.
        if (!database) GTEST_SKIP() << "shared test databases are not present";
        for (const QString& name : database->queryNames()) {
            SCOPED_TRACE(name.toStdString());
            const auto query = storedQuery(*database, name);
            ASSERT_TRUE(query.ok());
            // Parsing is checked only where `returnsRows` holds for the kind; refusal is checked
            // for every listed query either way.
            if (returnsRows(query->kind)) {
                const auto parsed = engine::parse(query->sql);
                EXPECT_TRUE(parsed.ok()) << parsed.error().message.toStdString();
            }
            const auto refused = refusedSampleQueries().find(name);
            if (refused != refusedSampleQueries().end()) {
                EXPECT_EQ(errorOfQuery(*database, name), refused->second);
                // A refused query has no rows to compare, so its field listing is not checked.
                continue;
            }
            const auto fields = storedQueryFields(*database, name);
            ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
            const auto rows = fromQuery(*database, name);
            ASSERT_TRUE(rows);
            // Counts must match before the loop indexes both lists with the same `i`.
            ASSERT_EQ(rows->fields().size(), fields->size());
            for (int i = 0; i < fields->size(); ++i) {
                EXPECT_EQ(rows->fields()[i].name, (*fields)[i].name);
                EXPECT_EQ(rows->fields()[i].type, (*fields)[i].type);
            }
        }
    }
}

TEST(StoredQueryRun, RebuiltTextParsesWithEveryOptionAccessWrites) {
    // Builds one catalog row from the attribute, the two texts and the flag; the third string and
    // the last member stay empty.
    auto row = [](int attribute, const char* name1, const char* expression, std::optional<int> flag) {
        return QueryCatalogRow{attribute, QString::fromUtf8(name1), QString(),
                               QString::fromUtf8(expression), flag, {}};
    };
    // Each inner list is the catalog rows of one query. The option is set through the flag bits of
    // the attribute-3 row, and the texts must parse with it in place.
    const QList<QList<QueryCatalogRow>> queries{
        // DISTINCTROW TOP 5 PERCENT ... ORDER BY ... WITH OWNERACCESS OPTION
        {row(1, "", "", 1), row(2, "Forms!F!C", "", 10), row(3, "5", "", 0x04 | 0x08 | 0x10 | 0x20),
         row(5, "T", "", std::nullopt), row(6, "", "T.A", 0), row(8, "", "T.A>[Forms]![F]![C]", std::nullopt),
         row(11, "D", "T.A", std::nullopt)},
        // A crosstab with the option, after its PIVOT.
        {row(1, "", "", 6), row(3, "", "", 0x04), row(5, "T", "", std::nullopt),
         row(6, "", "T.A", 2), row(6, "", "Sum(T.B)", 0), row(6, "", "T.C", 1),
         row(9, "", "T.A", 2), row(9, "", "T.C", 1)},
    };
    for (const auto& rows : queries) {
        // `rebuildStoredQuery` works from the rows alone, with no database, so the rebuilder's
        // text is checked straight against the parser.
        const auto query = rebuildStoredQuery(QStringLiteral("q"), rows);
        ASSERT_TRUE(query.ok());
        const auto parsed = engine::parse(query->sql);
        EXPECT_TRUE(parsed.ok()) << query->sql.toStdString() << ": " << parsed.error().message.toStdString();
    }
}

TEST(StoredQueryRun, CountsTheParametersOfAQuery) {
    const auto database = openTestDatabase("nwind.mdb");
    if (!database) GTEST_SKIP() << "shared test databases are not present";
    // The message must state how many parameters are missing: 2 for "Sales by Year" and 1 for
    // "Invoices Filter", whose form reference is not declared.
    for (const auto& [name, count] : {std::pair{QStringLiteral("Sales by Year"), 2},
                                      std::pair{QStringLiteral("Invoices Filter"), 1}}) {
        auto rows = Recordset::open(*database, QStringLiteral("SELECT * FROM [%1]").arg(name));
        ASSERT_FALSE(rows.ok());
        EXPECT_EQ(rows.error().number, kTooFewParameters);
        EXPECT_TRUE(rows.error().message.contains(QStringLiteral("%1 を指定").arg(count)))
            << rows.error().message.toStdString();
    }
}

// Listing the fields needs no parameter values, although opening the same query fails with
// `kTooFewParameters`.
TEST(StoredQueryRun, FieldsOfAParameterQueryAreKnownWithoutValues) {
    const auto database = openTestDatabase("nwind.mdb");
    if (!database) GTEST_SKIP() << "shared test databases are not present";
    const auto fields = storedQueryFields(*database, QStringLiteral("Sales by Year"));
    ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
    QStringList names;
    for (const FieldDef& field : *fields) names << field.name;
    EXPECT_EQ(names, QStringList({"ShippedDate", "OrderID", "Subtotal", "Year"}));
    EXPECT_EQ((*fields)[0].type, dbDate);
    EXPECT_EQ((*fields)[2].type, dbCurrency);
}

// Both tables' CompanyName columns appear, each prefixed with its table, and the bare name never
// does; the listing holds 26 fields in all.
TEST(StoredQueryRun, ColumnsOfOneNameFromTwoTablesAreNamedAfterTheirTables) {
    const auto database = openTestDatabase("nwind.mdb");
    if (!database) GTEST_SKIP() << "shared test databases are not present";
    const auto fields = storedQueryFields(*database, QStringLiteral("Invoices"));
    ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
    QStringList names;
    for (const FieldDef& field : *fields) names << field.name;
    EXPECT_EQ(names.size(), 26);
    EXPECT_TRUE(names.contains(QStringLiteral("Customers.CompanyName")));
    EXPECT_TRUE(names.contains(QStringLiteral("Shippers.CompanyName")));
    EXPECT_FALSE(names.contains(QStringLiteral("CompanyName")));
    EXPECT_TRUE(names.contains(QStringLiteral("Salesperson")));
}

// The three row headings come first, then one column per heading in the order PIVOT lists them.
// The heading columns take Currency, checked on the first of them.
TEST(StoredQueryRun, ACrosstabHasItsRowHeadingsThenOneColumnPerListedHeading) {
    const auto database = openTestDatabase("nwind.mdb");
    if (!database) GTEST_SKIP() << "shared test databases are not present";
    const auto fields = storedQueryFields(*database, QStringLiteral("Quarterly Orders by Product"));
    ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
    QStringList names;
    for (const FieldDef& field : *fields) names << field.name;
    EXPECT_EQ(names, QStringList({"ProductName", "CustomerID", "OrderYear", "Qtr 1", "Qtr 2",
                                  "Qtr 3", "Qtr 4"}));
    EXPECT_EQ((*fields)[3].type, dbCurrency);
}

class StoredQueryRunFixture : public tolvik::test::OpenedQueryFixture {
protected:
    // Every row of a statement, each value as text.
    std::vector<QStringList> rowsOf(const QString& sql) {
        auto rows = Recordset::open(*database, sql);
        EXPECT_TRUE(rows.ok()) << sql.toStdString() << ": " << rows.error().message.toStdString();
        std::vector<QStringList> out;
        if (!rows) return out;
        for (Recordset& r = **rows; !r.eof();) {
            QStringList row;
            for (int i = 0; i < r.fields().size(); ++i) row << textOf(r.value(i));
            out.push_back(row);
            if (!r.moveNext().ok()) break;
        }
        return out;
    }

    // Gives "Null" for a null value and "?" for any kind not handled here, such as dates or bytes.
    static QString textOf(const Value& value) {
        if (isNull(value)) return QStringLiteral("Null");
        // `scaled` holds the amount times 10000. For example, 12005000 / 10000.0 is 1200.5, and
        // `QString::number` writes it without trailing zeros.
        if (const auto* c = std::get_if<Currency>(&value)) return QString::number(double(c->scaled) / 10000.0);
        if (const auto* s = std::get_if<QString>(&value)) return *s;
        if (const auto* i = std::get_if<int16_t>(&value)) return QString::number(*i);
        if (const auto* l = std::get_if<int32_t>(&value)) return QString::number(*l);
        if (const auto* d = std::get_if<double>(&value)) return QString::number(*d);
        return QStringLiteral("?");
    }
};

// Each statement reads a query that reads another: 大口合計 sums 倍額 from 大口倍額, which reads 大口. The
// listing gives 番号 as Long and the computed 倍額 as Currency.
TEST_F(StoredQueryRunFixture, AQueryOverAQueryOverAQueryRuns) {
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM 大口合計")), std::vector<QStringList>({{"4401"}}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM 大口件数")), std::vector<QStringList>({{"3"}}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM 大口件数旧式")), std::vector<QStringList>({{"3"}}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT 倍額 FROM 大口倍額 WHERE 番号 = 3")),
              std::vector<QStringList>({{"2401"}}));
    const auto fields = storedQueryFields(*database, QStringLiteral("大口倍額"));
    ASSERT_TRUE(fields.ok());
    ASSERT_EQ(fields->size(), 2);
    EXPECT_EQ((*fields)[0].name, QStringLiteral("番号"));
    EXPECT_EQ((*fields)[0].type, dbLong);
    EXPECT_EQ((*fields)[1].name, QStringLiteral("倍額"));
    EXPECT_EQ((*fields)[1].type, dbCurrency);
}

// The cycles give `kTooComplex`, and the form references and the declared parameter give
// `kTooFewParameters` when no values are supplied.
TEST_F(StoredQueryRunFixture, RefusesWhatCannotRun) {
    struct Refusal {
        const char* query;
        int number;
    };
    for (const Refusal& r : {Refusal{"循環A", kTooComplex}, Refusal{"循環B", kTooComplex},
                             Refusal{"交差循環", kTooComplex}, Refusal{"交差読み", kTooComplex},
                             Refusal{"画面小文字", kTooFewParameters},
                             Refusal{"画面大文字", kTooFewParameters},
                             Refusal{"年指定", kTooFewParameters},
                             Refusal{"小口削除", kInvalidOperation}}) {
        SCOPED_TRACE(r.query);
        EXPECT_EQ(errorOfQuery(*database, QString::fromUtf8(r.query)), r.number);
    }
    // Declared parameters count once, also when the statement refers to them.
    auto declared = Recordset::open(*database, QStringLiteral("SELECT * FROM 得意先指定"));
    ASSERT_FALSE(declared.ok());
    // The form reference is declared and also used in WHERE. It counts once, so the message asks
    // for 2, not 3.
    EXPECT_EQ(declared.error().number, kTooFewParameters);
    EXPECT_TRUE(declared.error().message.contains(QStringLiteral("2 を指定")))
        << declared.error().message.toStdString();
    auto cycle = Recordset::open(*database, QStringLiteral("SELECT * FROM 循環A"));
    ASSERT_FALSE(cycle.ok());
    // The cycle error names the query in which it was found.
    EXPECT_TRUE(cycle.error().message.contains(QStringLiteral("循環A")));
    // A delete query has no field listing either, just as it cannot be opened.
    EXPECT_FALSE(storedQueryFields(*database, QStringLiteral("小口削除")).ok());
}

// The union's ORDER BY applies to the combined rows, and each customer appears once.
TEST_F(StoredQueryRunFixture, AUnionRunsWithItsOrder) {
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM 得意先一覧")),
              std::vector<QStringList>({{"名古屋"}, {"大阪物産"}, {"東京商事"}}));
}

TEST_F(StoredQueryRunFixture, ACrosstabStatementRunsAsItsStoredFormDoes) {
    const QString sql = QStringLiteral(
        "TRANSFORM Count(*) AS 件数 SELECT 得意先 FROM 売上明細 WHERE 金額 > 60 "
        "GROUP BY 得意先 ORDER BY 得意先 PIVOT 年 In (2024, 2023)");
    // `describe` lists the fields of statement text that is not stored, the same way
    // `storedQueryFields` lists a stored one.
    const auto fields = describe(*database, sql);
    ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
    QStringList names;
    for (const FieldDef& field : *fields) names << field.name;
    // With an In list the heading columns follow the listed order, 2024 then 2023, not sorted
    // order; Count gives Long.
    EXPECT_EQ(names, QStringList({"得意先", "2024", "2023"}));
    EXPECT_EQ((*fields)[1].type, dbLong);
    // A cell of a heading without rows is empty, not a count of 0.
    EXPECT_EQ(rowsOf(sql), std::vector<QStringList>({{"名古屋", "1", "Null"},
                                                      {"大阪物産", "1", "1"},
                                                      {"東京商事", "1", "Null"}}));
}

TEST_F(StoredQueryRunFixture, ACrosstabHasOneColumnPerHeadingInSortedOrder) {
    // Without an In list the headings are the distinct PIVOT values found in the rows, sorted:
    // 2023 before 2024.
    const auto fields = storedQueryFields(*database, QStringLiteral("年別集計"));
    ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
    QStringList names;
    for (const FieldDef& field : *fields) names << field.name;
    EXPECT_EQ(names, QStringList({"得意先", "2023", "2024"}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM 年別集計 ORDER BY 得意先")),
              std::vector<QStringList>({{"名古屋", "Null", "700"},
                                        {"大阪物産", "300", "80"},
                                        {"東京商事", "50", "1200.5"}}));
}

// A crosstab whose PIVOT lists no headings has them for columns, so listing its fields reads
// them, under the caller's cancel; no other listing reads rows.
TEST_F(StoredQueryRunFixture, ListingACrosstabsFieldsReadsItsHeadingsUnderTheCancel) {
    tolvik::CancelFlag cancel;
    // The flag is set before any call, so any listing that reads rows under these options fails
    // with `kCancelled`.
    cancel = 1;
    SnapshotOptions options;
    options.cancel = &cancel;
    // 年別集計's PIVOT lists no headings, so its columns are known only by reading the rows, and the
    // set flag makes that read fail.
    const auto crosstab = storedQueryFields(*database, QStringLiteral("年別集計"), options);
    ASSERT_FALSE(crosstab.ok());
    EXPECT_EQ(crosstab.error().number, kCancelled);
    // A plain select's listing reads no rows, so it succeeds under the same set flag.
    const auto select = storedQueryFields(*database, QStringLiteral("大口倍額"), options);
    ASSERT_TRUE(select.ok()) << select.error().message.toStdString();
    EXPECT_EQ(select->size(), 2);
    // With an In list the headings are known from the text, so no rows are read and the three
    // columns come back despite the flag.
    const auto listed = describe(*database,
                                 QStringLiteral("TRANSFORM Count(*) SELECT 得意先 FROM 売上明細 "
                                                "GROUP BY 得意先 PIVOT 年 In (2024, 2023)"),
                                 options);
    ASSERT_TRUE(listed.ok()) << listed.error().message.toStdString();
    EXPECT_EQ(listed->size(), 3);
}

}  // namespace
