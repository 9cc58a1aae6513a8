// A constant written into a statement and the same value handed to SQLite as a function's
// result must be one SQLite value: same storage class, equal, and read back as the Value.
#include "engine/values/sqlite_value.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <limits>

namespace tolvik::engine {
namespace {

// One parameterised case: `name` labels the test instance, `value` is written both as a literal
// and as a function result, and `type` is the code `toValue` uses to read column 2 back.
struct Case {
    const char* name;
    mdb::Value value;
    mdb::TypeCode type;
};

// gtest calls this to print a parameter, so failure output shows the case's name rather than the
// raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The registered function gets no user data, so the case's value reaches it through this pointer,
// which is set before the statement is prepared.
const mdb::Value* given = nullptr;

// Registered with zero arguments; each call of given() hands the current case's value to SQLite
// through `setResult`.
void givenValue(sqlite3_context* ctx, int, sqlite3_value**) { setResult(ctx, *given); }

class BothWriters : public ::testing::TestWithParam<Case> {};

TEST_P(BothWriters, GiveOneSqliteValue) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Registration only stores the callback; `given` is read when the statement steps, so setting
    // it on the next line is early enough.
    sqlite3_create_function(db, "given", 0, SQLITE_UTF8, nullptr, givenValue, nullptr, nullptr);
    given = &GetParam().value;
    const QString literal = sqlLiteral(GetParam().value);
    // Column 0 compares storage classes, column 1 uses IS so that NULL against NULL counts as
    // equal, and column 2 returns the literal alone so it can be read back.
    const QByteArray sql =
        QStringLiteral("SELECT typeof(%1) = typeof(given()), %1 IS given(), %1").arg(literal).toUtf8();
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK) << sql.constData();
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 1) << literal.toStdString();
    EXPECT_EQ(sqlite3_column_int(statement, 1), 1) << literal.toStdString();
    // The null case is read with `dbText`, and the result must still be the empty Value.
    EXPECT_EQ(toValue(sqlite3_column_value(statement, 2), GetParam().type), GetParam().value) << literal.toStdString();
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The cases sit at edges: the int32 minimum, both Currency extremes, the largest double, a
// negative DateTime, text holding a quote and a NUL, and bytes holding 0x00, 0xff and a quote.
INSTANTIATE_TEST_SUITE_P(
    Values, BothWriters,
    ::testing::Values(
        Case{"null", mdb::Value{}, mdb::dbText},
        Case{"yes", mdb::Value{true}, mdb::dbBoolean},
        Case{"no", mdb::Value{false}, mdb::dbBoolean},
        Case{"long_min", mdb::Value{std::numeric_limits<int32_t>::min()}, mdb::dbLong},
        Case{"largest_currency", mdb::Value{Currency{std::numeric_limits<int64_t>::max()}}, mdb::dbCurrency},
        Case{"smallest_currency", mdb::Value{Currency{std::numeric_limits<int64_t>::min()}}, mdb::dbCurrency},
        Case{"double_tenth", mdb::Value{0.1}, mdb::dbDouble},
        Case{"whole_double", mdb::Value{3.0}, mdb::dbDouble},
        Case{"double_max", mdb::Value{std::numeric_limits<double>::max()}, mdb::dbDouble},
        Case{"date_before_1899", mdb::Value{mdb::DateTime{-1.75}}, mdb::dbDate},
        Case{"text_with_quote_and_nul", mdb::Value{QStringLiteral("it's\u0000受注")}, mdb::dbText},
        Case{"binary", mdb::Value{QByteArray("\x00\xff'", 3)}, mdb::dbLongBinary}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvik::engine
