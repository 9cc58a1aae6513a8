// A constant written into a statement and the same value handed to SQLite as a function's
// result must be one SQLite value: same storage class, equal, and read back as the Value.
#include "engine/values/sqlite_value.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <limits>

namespace tolvik::db::sqlite {
namespace {

struct Case {
    const char* name;
    Value value;
    TypeCode type;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Value* given = nullptr;

void givenValue(sqlite3_context* ctx, int, sqlite3_value**) { setResult(ctx, *given); }

class BothWriters : public ::testing::TestWithParam<Case> {};

TEST_P(BothWriters, GiveOneSqliteValue) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_create_function(db, "given", 0, SQLITE_UTF8, nullptr, givenValue, nullptr, nullptr);
    given = &GetParam().value;
    const QString literal = sqlLiteral(GetParam().value);
    const QByteArray sql =
        QStringLiteral("SELECT typeof(%1) = typeof(given()), %1 IS given(), %1").arg(literal).toUtf8();
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK) << sql.constData();
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 1) << literal.toStdString();
    EXPECT_EQ(sqlite3_column_int(statement, 1), 1) << literal.toStdString();
    EXPECT_EQ(toValue(sqlite3_column_value(statement, 2), GetParam().type), GetParam().value) << literal.toStdString();
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BothWriters,
    ::testing::Values(
        Case{"null", Value{}, dbText},
        Case{"yes", Value{true}, dbBoolean},
        Case{"no", Value{false}, dbBoolean},
        Case{"long_min", Value{std::numeric_limits<int32_t>::min()}, dbLong},
        Case{"largest_currency", Value{Currency{std::numeric_limits<int64_t>::max()}}, dbCurrency},
        Case{"smallest_currency", Value{Currency{std::numeric_limits<int64_t>::min()}}, dbCurrency},
        Case{"double_tenth", Value{0.1}, dbDouble},
        Case{"whole_double", Value{3.0}, dbDouble},
        Case{"double_max", Value{std::numeric_limits<double>::max()}, dbDouble},
        Case{"date_before_1899", Value{DateTime{-1.75}}, dbDate},
        Case{"text_with_quote_and_nul", Value{QStringLiteral("it's\u0000受注")}, dbText},
        Case{"binary", Value{QByteArray("\x00\xff'", 3)}, dbLongBinary}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvik::db::sqlite
