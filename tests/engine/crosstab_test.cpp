/*
 * Checks how a TRANSFORM statement is rewritten into plain SQL. columnHeadingsSelect builds the
 * query that lists the distinct pivot values. listedColumnHeadings returns the values of a PIVOT
 * ... In list when there is one. crosstabSelect turns the crosstab into one SELECT with an
 * aggregated IIf column per heading, and crosstabColumnName gives those columns their names. The
 * last tests open crosstabs through Recordset, showing that a cancel is seen before any heading
 * row is read and that headings use the same fixed clock as the rows.
 */
#include "common/error_catalog.h"
#include "engine/results/crosstab.h"
#include "engine/results/database_catalog.h"
#include "engine/results/recordset.h"
#include "engine/syntax/parser.h"

#include "engine_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::engine;
using namespace tolvik::mdb;

namespace {

// A parse failure is reported and an empty Statement returned, so the test carries on and fails on
// its own expectations.
engine::Statement parsed(const char* sql) {
    auto statement = engine::parse(QString::fromUtf8(sql));
    EXPECT_TRUE(statement.ok()) << (statement.ok() ? std::string() : statement.error().message.toStdString());
    return statement ? std::move(*statement) : engine::Statement{};
}

// Uses CRLF line ends. The expected outputs show that FROM through WHERE is copied with its line
// break, while the clauses the code adds are joined by spaces.
const char* const kByQuarter =
    "TRANSFORM Sum([Amount]) AS Total\r\n"
    "SELECT Sales.Region, Count(*) AS Lines\r\n"
    "FROM Sales INNER JOIN Regions ON Sales.Region = Regions.Name\r\n"
    "WHERE Sales.Amount > 0\r\n"
    "GROUP BY Sales.Region\r\n"
    "ORDER BY Sales.Region DESC\r\n"
    "PIVOT Sales.Quarter;\r\n";

TEST(Crosstab, SelectsTheDistinctHeadingsOfTheRowsItReads) {
    const auto statement = parsed(kByQuarter);
    // The heading query aliases the pivot expression as [Heading] and keeps FROM and WHERE. It
    // groups and sorts by the pivot, and drops the value, the row headings and ORDER BY.
    const auto sql = columnHeadingsSelect(statement);
    ASSERT_TRUE(sql.ok());
    EXPECT_EQ(sql->toStdString(),
              "SELECT Sales.Quarter AS [Heading] FROM Sales INNER JOIN Regions ON Sales.Region = "
              "Regions.Name\r\nWHERE Sales.Amount > 0 GROUP BY Sales.Quarter ORDER BY Sales.Quarter");
    const auto listed = listedColumnHeadings(statement);
    ASSERT_TRUE(listed.ok());
    // Without an In list there are no listed headings, so they must come from running the heading
    // query.
    EXPECT_FALSE(listed->has_value());
}

TEST(Crosstab, GivesOneColumnPerHeadingAfterTheRowHeadings) {
    const auto statement = parsed(kByQuarter);
    // Three headings: Null, a text holding a double quote, and a number.
    const auto sql = crosstabSelect(statement, {Value(), Value(QStringLiteral("Q\"1")), Value(int32_t(2))});
    ASSERT_TRUE(sql.ok()) << sql.error().message.toStdString();
    // The Null heading is matched with Is Null and named [<>]. The text literal doubles its quote,
    // while the column name keeps it raw. The Total alias is not used.
    EXPECT_EQ(sql->toStdString(),
              "SELECT Sales.Region, Count(*) AS Lines, "
              "Sum(IIf((Sales.Quarter) Is Null, [Amount], Null)) AS [<>], "
              "Sum(IIf((Sales.Quarter)=\"Q\"\"1\", [Amount], Null)) AS [Q\"1], "
              "Sum(IIf((Sales.Quarter)=2, [Amount], Null)) AS [2] "
              "FROM Sales INNER JOIN Regions ON Sales.Region = Regions.Name\r\n"
              "WHERE Sales.Amount > 0\r\nGROUP BY Sales.Region\r\nORDER BY Sales.Region DESC");
    // The generated SQL must parse again, since it is what actually gets run.
    EXPECT_TRUE(engine::parse(*sql).ok());
}

TEST(Crosstab, CountsEveryRowOfAHeadingForCountStar) {
    const auto statement = parsed(
        "TRANSFORM Count(*) SELECT T.A FROM T GROUP BY T.A PIVOT T.B In (\"x\", 3)");
    const auto listed = listedColumnHeadings(statement);
    ASSERT_TRUE(listed.ok());
    ASSERT_TRUE(listed->has_value());
    ASSERT_EQ((*listed)->size(), 2);
    const auto sql = crosstabSelect(statement, **listed);
    ASSERT_TRUE(sql.ok());
    // Count(*) becomes a Count of IIf(..., 1, Null), wrapped so that a count of 0 gives Null. A
    // heading with no rows in a group therefore shows Null, as Sum would.
    EXPECT_EQ(sql->toStdString(),
              "SELECT T.A, IIf(Count(IIf((T.B)=\"x\", 1, Null))=0, Null, Count(IIf((T.B)=\"x\", 1, Null))) AS [x], "
              "IIf(Count(IIf((T.B)=3, 1, Null))=0, Null, Count(IIf((T.B)=3, 1, Null))) AS [3] FROM T GROUP BY T.A");
}

TEST(Crosstab, RefusesMoreHeadingsThanAResultHasFields) {
    const auto statement = parsed("TRANSFORM Sum(T.C) SELECT T.A FROM T GROUP BY T.A PIVOT T.B");
    QList<Value> headings;
    // With the one row heading T.A, 254 headings make 255 fields and pass. One more makes 256 and
    // is refused with 3190.
    for (int32_t i = 0; i < 254; ++i) headings << Value(i);
    EXPECT_TRUE(crosstabSelect(statement, headings).ok());
    headings << Value(int32_t(254));
    const auto tooMany = crosstabSelect(statement, headings);
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.error().number, 3190);
}

TEST(Crosstab, RefusesAValueWithoutAnAggregate) {
    const auto statement = parsed("TRANSFORM T.C SELECT T.A FROM T GROUP BY T.A PIVOT T.B");
    // A TRANSFORM value that is not an aggregate is refused.
    EXPECT_FALSE(crosstabSelect(statement, {Value(int32_t(1))}).ok());
}

TEST(Crosstab, NamesColumnsAfterTheHeadingValues) {
    EXPECT_EQ(crosstabColumnName(Value()), QStringLiteral("<>"));
    // True is named -1. Currency{125000} is 12.5, showing that the raw value counts
    // ten-thousandths. Day count 45356 is 2024/03/05, and .75 of a day adds 18:00:00. For -1.25
    // the day and the 6:00:00 are shown separately.
    EXPECT_EQ(crosstabColumnName(Value(true)), QStringLiteral("-1"));
    EXPECT_EQ(crosstabColumnName(Value(Currency{125000})), QStringLiteral("12.5"));
    EXPECT_EQ(crosstabColumnName(Value(2.25)), QStringLiteral("2.25"));
    EXPECT_EQ(crosstabColumnName(Value(DateTime{45356.0})), QStringLiteral("2024/03/05"));
    EXPECT_EQ(crosstabColumnName(Value(DateTime{45356.75})), QStringLiteral("2024/03/05 18:00:00"));
    EXPECT_EQ(crosstabColumnName(Value(DateTime{-1.25})), QStringLiteral("1899/12/29 6:00:00"));
    EXPECT_EQ(crosstabColumnName(Value(QStringLiteral("東京"))), QStringLiteral("東京"));
}

// The database's catalog, counting the rows it hands out.
class CountingCatalog final : public engine::Catalog {
public:
    explicit CountingCatalog(const Database& database) : inner_(database) {}

    Result<std::optional<engine::TableDef>> table(const QString& name) override { return inner_.table(name); }
    Result<std::optional<StoredQuery>> storedQuery(const QString& name) override { return inner_.storedQuery(name); }
    Result<std::unique_ptr<engine::RowCursor>> rows(const QString& table) override {
        auto rows = inner_.rows(table);
        if (!rows) return rows.error();
        // Counted keeps a reference to rowsRead, so the catalog must outlive every cursor it hands
        // out.
        return std::unique_ptr<engine::RowCursor>(std::make_unique<Counted>(std::move(*rows), rowsRead));
    }

    int rowsRead = 0;

private:
    class Counted final : public engine::RowCursor {
    public:
        Counted(std::unique_ptr<engine::RowCursor> rows, int& read) : rows_(std::move(rows)), read_(read) {}
        Result<bool> next() override {
            auto more = rows_->next();
            // Counts only successful advances that land on a row; reaching the end and errors are
            // not counted.
            if (more && *more) ++read_;
            return more;
        }
        const Value& value(int column) override { return rows_->value(column); }

    private:
        std::unique_ptr<engine::RowCursor> rows_;
        int& read_;
    };

    DatabaseCatalog inner_;
};

TEST(Crosstab, ACancelStopsTheReadingOfItsHeadings) {
    CountingCatalog catalog(engine::testing::EngineFixture::instance().database());
    CancelFlag cancel;
    // The cancel is set before the open, so the first check must already stop the query.
    cancel = 1;
    SnapshotOptions options;
    options.cancel = &cancel;
    const auto opened = Recordset::open(catalog, QStringLiteral("TRANSFORM Count(*) SELECT 区分 FROM 受注 GROUP BY 区分 PIVOT 済"), options);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().number, kCancelled);
    // Zero proves the heading query checked the cancel before reading even one row.
    EXPECT_EQ(catalog.rowsRead, 0);
}

TEST(Crosstab, ReadsItsHeadingsForTheMomentItsRowsAreReadFor) {
    SnapshotOptions options;
    // Date() is 2024/03/02 here, so only orders 6, 3 and 1 qualify, and the null date of order 5
    // is dropped too. Headings read with another clock would add 2024/03/05 from orders 2 and 4.
    options.now = QDateTime(QDate(2024, 3, 2), QTime(12, 0));
    const auto opened = Recordset::open(engine::testing::EngineFixture::instance().database(),
                                        QStringLiteral("TRANSFORM Count(*) SELECT 区分 FROM 受注 WHERE 受注日 < Date() "
                                                       "GROUP BY 区分 PIVOT 受注日"),
                                        options);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    QStringList names;
    for (const FieldDef& field : (*opened)->fields()) names << field.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("区分"), QStringLiteral("2023/12/31"), QStringLiteral("2024/02/05"),
                                  QStringLiteral("2024/03/01")}));
}

}  // namespace
