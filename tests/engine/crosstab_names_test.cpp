// Crosstabs over names that begin or end with the words that start their clauses: each must
// run as the same crosstab over plain names does, typed or stored, bare or in brackets.

#include "engine/results/query_fields.h"
#include "engine/results/recordset.h"
#include "mdb/database.h"
#include "mkmdb.h"

#include "engine_fixture.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::engine;
using namespace tolvik::mdb;

namespace {

// Each pair puts a clause word at the start and at the end of a name: FROM, SELECT, PIVOT,
// TRANSFORM, GROUP and IN.
const char* const kNames[] = {"FROMAGE", "SHIPFROM", "SELECTION", "PRESELECT", "PIVOTKIND", "KINDPIVOT",
                              "TRANSFORMER", "UNTRANSFORM", "GROUPS", "SUBGROUP", "INCOME", "ORIGIN"};

// Each name is a table holding the name as a field; "cheese" holds the same rows under plain
// names. Every table has a stored crosstab over it, bare ("<name> bare") and bracketed
// ("<name> bracketed").
class CrosstabNames : public ::testing::Test {
protected:
    // Runs once for the whole suite. The folder and database live on the heap until
    // TearDownTestSuite deletes them.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString path = dir_->filePath(QStringLiteral("names.mdb"));
        mkmdb::Database db;
        // The first field is named by kind. Rows a/east 1 and 2 sum to 3, and a/west 4 and b/west
        // 5 stand alone. The z/north row is dropped by every WHERE, so no north row appears.
        const auto addTable = [&](const std::string& table, const std::string& kind) {
            auto& rows = db.addTable(table, {{kind, mkmdb::dbText, 10}, {"region", mkmdb::dbText, 10}, {"qty", mkmdb::dbLong}});
            rows.addRow({"a", "east", 1});
            rows.addRow({"a", "east", 2});
            rows.addRow({"b", "west", 5});
            rows.addRow({"a", "west", 4});
            rows.addRow({"z", "north", 9});
        };
        addTable("cheese", "kind");
        using mkmdb::QueryRow;
        namespace attr = mkmdb::attr;
        // Builds a query row from an attribute, a flag and an expression, leaving the two middle
        // parts empty.
        const auto row = [](int attribute, std::optional<int> flag, std::string expression) {
            return QueryRow{attribute, flag, std::nullopt, std::nullopt, std::move(expression)};
        };
        for (const char* name : kNames) {
            addTable(name, name);
            for (const bool bracketed : {false, true}) {
                // n is used both as the table qualifier and as the field name, so "<name>.<name>"
                // names the field of the same name.
                const std::string n = bracketed ? std::string("[") + name + "]" : std::string(name);
                // The stored rows mirror the typed form TRANSFORM Sum(qty) SELECT region FROM name
                // WHERE name <> "z" GROUP BY region PIVOT name. Both the bare and the bracketed
                // spellings are stored.
                db.addQuery(std::string(name) + (bracketed ? " bracketed" : " bare"),
                            {row(attr::kType, 6, {}), QueryRow{attr::kInput, std::nullopt, name, std::nullopt, std::nullopt},
                             row(attr::kColumn, 2, n + ".region"), row(attr::kColumn, 0, "Sum(" + n + ".qty)"),
                             row(attr::kColumn, 1, n + "." + n), row(attr::kWhere, std::nullopt, n + "." + n + "<>\"z\""),
                             row(attr::kGroupBy, 2, n + ".region"), row(attr::kGroupBy, 1, n + "." + n)});
            }
        }
        // A failed write or open stops setup before database_ is set, leaving it null for
        // database().
        ASSERT_TRUE(db.write(path.toStdString()).ok());
        auto opened = Database::open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        database_ = new std::shared_ptr<Database>(*opened);
    }
    static void TearDownTestSuite() {
        delete database_;
        delete dir_;
    }

    // Dereferences both pointers, so it holds only after a successful SetUpTestSuite.
    static const Database& database() { return **database_; }

    // The field names, then the rows, each joined by "|".
    static QString table(const QString& sql) {
        // Opens once for the field names, then run opens the query again for the rows. An open
        // error gives "error number: message" instead, so a mismatch shows the engine's error.
        auto rows = engine::testing::open(database(), sql);
        if (!rows) return QStringLiteral("error %1: %2").arg(rows.error().number).arg(rows.error().message);
        QStringList names;
        for (const FieldDef& field : (*rows)->fields()) names << field.name;
        return names.join(u'|') + u'\n' + engine::testing::run(database(), sql);
    }

    static QTemporaryDir* dir_;
    static std::shared_ptr<Database>* database_;
};

QTemporaryDir* CrosstabNames::dir_ = nullptr;
std::shared_ptr<Database>* CrosstabNames::database_ = nullptr;

// The region heading, then one column per pivot value. East has no b row, so that cell is Null.
const char* const kExpected = "region|a|b\neast|3|Null\nwest|4|5";

TEST_F(CrosstabNames, TypedCrosstabsReadTheirClausesWhateverTheNames) {
    const char* const forms[] = {
        "TRANSFORM Sum(qty) SELECT region FROM %1 WHERE %2 <> \"z\" GROUP BY region PIVOT %2",
        "TRANSFORM Sum([qty]) SELECT [region] FROM [%1] WHERE [%2] <> \"z\" GROUP BY [region] PIVOT [%2]",
        "TRANSFORM Sum(%1.qty) AS Total SELECT %1.region FROM %1 WHERE %1.%2 <> \"z\" GROUP BY %1.region PIVOT %1.%2 IN (\"a\", \"b\")",
    };
    for (const char* form : forms) {
        // %1 is the table and %2 the field. The plain cheese/kind form is first checked against
        // kExpected, then every keyword name must give exactly the same text.
        const QString plain = QString::fromLatin1(form).arg(QStringLiteral("cheese"), QStringLiteral("kind"));
        ASSERT_EQ(table(plain), QLatin1String(kExpected)) << plain.toStdString();
        for (const char* name : kNames) {
            const QString sql = QString::fromLatin1(form).arg(QLatin1String(name), QLatin1String(name));
            EXPECT_EQ(table(sql), table(plain)) << sql.toStdString();
        }
    }
}

TEST_F(CrosstabNames, StoredCrosstabsReadTheirClausesWhateverTheNames) {
    for (const char* name : kNames)
        for (const char* form : {" bare", " bracketed"}) {
            const QString query = QLatin1String(name) + QLatin1String(form);
            // Runs the stored crosstab through SELECT *, which must give the same result as the
            // typed one.
            EXPECT_EQ(table(QStringLiteral("SELECT * FROM [%1]").arg(query)), QLatin1String(kExpected))
                << query.toStdString();
            // The fields that storedQueryFields reports for the stored query must match the
            // columns the run returns.
            const auto fields = storedQueryFields(database(), query);
            ASSERT_TRUE(fields.ok()) << query.toStdString() << ": " << fields.error().message.toStdString();
            QStringList names;
            for (const FieldDef& field : *fields) names << field.name;
            EXPECT_EQ(names, QStringList({"region", "a", "b"})) << query.toStdString();
        }
}

}  // namespace
