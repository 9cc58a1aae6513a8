#pragma once

// Writes Access 2000-2003 (Jet 4) database files: tables of every field type, stored queries,
// and tables of any size whose rows are generated while the file is written.
//
//   mkmdb::Database db;
//   auto& t = db.addTable("受注", {{"番号", mkmdb::dbLong}, {"名前", mkmdb::dbText, 50}});
//   t.addRow({1, "山田"});
//   auto written = db.write("/tmp/fixture.mdb");   // tolvik::Result<void>

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mkmdb {

// Field type codes as the engine numbers them: the writer's own copy, so that a fault in the
// reader's cannot hide the same fault here.
using TypeCode = int;
inline constexpr TypeCode dbBoolean = 1;
inline constexpr TypeCode dbByte = 2;
inline constexpr TypeCode dbInteger = 3;
inline constexpr TypeCode dbLong = 4;
inline constexpr TypeCode dbCurrency = 5;
inline constexpr TypeCode dbSingle = 6;
inline constexpr TypeCode dbDouble = 7;
inline constexpr TypeCode dbDate = 8;
inline constexpr TypeCode dbBinary = 9;
inline constexpr TypeCode dbText = 10;
inline constexpr TypeCode dbLongBinary = 11;
inline constexpr TypeCode dbMemo = 12;
inline constexpr TypeCode dbBigInt = 16;   // Large Number (the file numbers it 0x13)
inline constexpr TypeCode dbDecimal = 20;  // Decimal (the file numbers it 0x10)

// Sort orders a database's text compares in, as its header numbers them.
inline constexpr uint16_t kGeneralSortOrder = 1033;
inline constexpr uint16_t kJapaneseSortOrder = 1041;

// Currency: an exact amount in ten-thousandths (1.5 is 15000).
struct Currency {
    int64_t scaled = 0;
    friend bool operator==(Currency, Currency) = default;
};

// Date/time: days since 1899-12-30, the fraction being the time of day.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime, DateTime) = default;
};

struct Null {
    friend bool operator==(Null, Null) = default;
};
inline constexpr Null null{};

using Bytes = std::vector<uint8_t>;

// One value to store. Text is UTF-8. Which field types accept which kinds of value:
// integers fit Yes/No (0 or -1/1), Byte, Integer, Long, Large Number, Currency, Single, Double,
// Date and Decimal; doubles fit Single, Double, Currency and Date; text fits Text and Memo, and
// a decimal numeral ("-12.345") fits Decimal exactly; bytes fit Binary and OLE object; Currency
// and DateTime fit their own types. Null fits every type but Yes/No,
// which the format stores as a single bit.
class Value {
public:
    using Variant =
        std::variant<Null, bool, int64_t, double, std::string, Bytes, Currency, DateTime>;

    Value() = default;
    Value(Null) {}
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Value(T i) : v_(static_cast<int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(const char* text) : v_(std::string(text)) {}
    Value(std::string text) : v_(std::move(text)) {}
    Value(const QString& text) : v_(text.toStdString()) {}
    Value(Bytes bytes) : v_(std::move(bytes)) {}
    Value(const QByteArray& bytes) : v_(Bytes(bytes.begin(), bytes.end())) {}
    Value(Currency c) : v_(c) {}
    Value(DateTime d) : v_(d) {}

    const Variant& variant() const { return v_; }
    bool isNull() const { return std::holds_alternative<Null>(v_); }
    friend bool operator==(const Value&, const Value&) = default;

private:
    Variant v_;
};

// A calendar date and time as the engine stores it (days since 1899-12-30).
DateTime dateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// An amount of money, exact to four decimal places: currency(1234, 5000) is 1234.5.
inline Currency currency(int64_t units, int64_t tenThousandths = 0)
{
    return Currency{units * 10000 + tenThousandths};
}

struct Column {
    std::string name;
    TypeCode type = dbText;
    // Text: the most characters a value may hold (1..255; 0 means 255). Binary: bytes (1..255;
    // 0 means 255). Ignored by other types.
    int size = 0;
    // Text and Memo: store values whose characters all fit one byte in the format's compressed
    // form (as Access does when "Unicode compression" is on).
    bool compressed = true;
    // Decimal: the most digits (1..28) and how many of them follow the point (0..precision).
    int precision = 18;
    int scale = 0;
};

using Row = std::vector<Value>;

// Fills `row` (already sized to the table's column count) with the values of row `index`
// (0-based). Called once per row, in order, while the file is written.
using RowGenerator = std::function<void(uint64_t index, Row& row)>;

class Table {
public:
    Table(std::string name, std::vector<Column> columns);

    const std::string& name() const { return name_; }
    const std::vector<Column>& columns() const { return columns_; }

    // Rows given one by one are kept in memory; a generator streams any number of rows.
    // A table has either kind of rows: adding one after the other replaces them.
    Table& addRow(Row row);
    Table& generateRows(uint64_t count, RowGenerator generator);

    uint64_t rowCount() const;
    // Calls `visit` with each row in order; stops and returns false when `visit` does.
    bool forEachRow(const std::function<bool(uint64_t index, const Row& row)>& visit) const;

private:
    std::string name_;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    uint64_t generatedCount_ = 0;
    RowGenerator generator_;
};

// One row of the query catalog (MSysQueries) as Access stores it.
struct QueryRow {
    int attribute = 0;
    std::optional<int> flag;
    std::optional<std::string> name1;
    std::optional<std::string> name2;
    std::optional<std::string> expression;
};

// Stored query attribute codes (the Attribute column of MSysQueries).
namespace attr {
inline constexpr int kType = 1;
inline constexpr int kParameter = 2;
inline constexpr int kFlags = 3;
inline constexpr int kRemoteSql = 4;
inline constexpr int kInput = 5;
inline constexpr int kColumn = 6;
inline constexpr int kJoin = 7;
inline constexpr int kWhere = 8;
inline constexpr int kGroupBy = 9;
inline constexpr int kHaving = 10;
inline constexpr int kOrderBy = 11;
inline constexpr int kStart = 0;
inline constexpr int kEnd = 255;
}  // namespace attr

// A select query described by its parts; turned into the catalog rows Access writes for it.
struct SelectQuery {
    struct Source {
        std::string name;   // a table or a query
        std::string alias;  // empty: none
    };
    struct Output {
        std::string expression;  // "[受注].[番号]", "Sum([受注].[金額])", "*" ...
        std::string alias;       // empty: none
    };
    enum class JoinKind { Inner = 1, Left = 2, Right = 3 };
    struct Join {
        std::string left;   // source name (or alias)
        std::string right;  // source name (or alias)
        std::string on;     // "[受注].[得意先ID]=[得意先].[ID]"
        JoinKind kind = JoinKind::Inner;
    };
    struct Order {
        std::string expression;
        bool descending = false;
    };
    struct Parameter {
        std::string name;
        TypeCode type = dbText;
    };

    std::vector<Parameter> parameters;
    std::vector<Source> sources;
    std::vector<Output> columns;
    std::vector<Join> joins;
    std::string where;
    std::vector<std::string> groupBy;
    std::string having;
    std::vector<Order> orderBy;
    bool distinct = false;
};

class Database {
public:
    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    Table& addTable(std::string name, std::vector<Column> columns);
    void addQuery(std::string name, std::vector<QueryRow> rows);
    void addQuery(std::string name, const SelectQuery& query);

    // A table that lives in another database: only its catalog row is written.
    struct Link {
        std::string name;
        std::string database;     // the back-end's path as the link keeps it (Access links)
        std::string foreignName;  // the table's name there
        std::string connect;      // the connect string: ";PWD=..." or "ODBC;DSN=...;PWD=..."
        bool odbc = false;        // a link to an ODBC data source rather than an Access file
    };
    void addLink(Link link);
    const std::vector<Link>& links() const;

    // The creation time written into the file and its catalog (fixed by default, so that the
    // same description always gives the same file).
    void setCreated(DateTime created);
    // The database password (UTF-8, at most 20 characters), kept masked in the header as
    // Access keeps it; the pages stay in the clear. Empty: none.
    void setPassword(const std::string& password);
    const std::u16string& password() const;
    // The sort order the database's text compares in (1033 General, the default; 1041
    // Japanese, as a Japanese user's database has it), kept in the header and on every column.
    void setSortOrder(uint16_t sortOrder);
    uint16_t sortOrder() const;

    const std::vector<std::unique_ptr<Table>>& tables() const;

    // Writes the whole file to `path` through a temporary file beside it: on any error (a value
    // that does not fit its column, a duplicate name, ...) nothing is left at `path` and the
    // message names the table, the column and the row.
    tolvik::Result<void> write(const std::string& path) const;

    struct Query {
        std::string name;
        std::vector<QueryRow> rows;
    };

private:
    std::vector<std::unique_ptr<Table>> tables_;
    std::vector<Query> queries_;
    std::vector<Link> links_;
    DateTime created_;
    std::u16string password_;
    uint16_t sortOrder_ = kGeneralSortOrder;
};

}  // namespace mkmdb
