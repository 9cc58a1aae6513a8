#include "db/sqlite/connection.h"

#include "db/jet/convert.h"
#include "db/sqlite/functions.h"

#include <cmath>
#include <limits>

namespace tolvik::db::sqlite {

namespace {

// The only statements this connection ever prepares are the ones the binder writes; anything
// else (attaching a file, changing a setting) is refused outright.
int authorize(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    default: return SQLITE_DENY;
    }
}

template <class Int>
Value whole(sqlite3_stmt* s, int i) {
    const sqlite3_int64 n = sqlite3_column_int64(s, i);
    if (sqlite3_column_type(s, i) == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(s, i);
        if (d != std::trunc(d) || d < double(std::numeric_limits<Int>::min()) || d > double(std::numeric_limits<Int>::max()))
            return d;
    }
    if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max()) return double(n);
    return Int(n);
}

QString text(sqlite3_stmt* s, int i) {
    if (sqlite3_column_type(s, i) == SQLITE_FLOAT) {
        // A number in a text column (a union of text and numbers): written as the engine would.
        return jet::numberToText(sqlite3_column_double(s, i), dbDouble);
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(jet::Catalog& catalog, const jet::BoundStatement& bound) {
    std::unique_ptr<Connection> c(new Connection);
    c->tables_.catalog = &catalog;
    c->tables_.tables = bound.tables;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    if (sqlite3_open_v2(":memory:", &c->db_, flags, nullptr) != SQLITE_OK)
        return Error{3000, QStringLiteral("SQL エンジンを開始できませんでした。")};
    sqlite3_db_config(c->db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(c->db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(c->db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(c->db_, SQLITE_LIMIT_ATTACHED, 0);
    // Sorting, grouping and joined tables go to SQLite's temporary files beyond its default
    // cache of a few megabytes, so a result of any size runs in bounded memory. (A larger cache
    // made grouping a million rows slower, not faster: the sorter's small runs fit the CPU cache.)
    sqlite3_exec(c->db_, "PRAGMA temp_store = FILE;", nullptr, nullptr, nullptr);
    registerFunctions(c->db_);
    auto created = createVirtualTables(c->db_, &c->tables_);
    if (!created.ok()) return created.error();
    sqlite3_set_authorizer(c->db_, authorize, nullptr);
    const QByteArray sql = bound.sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(c->db_, sql.constData(), int(sql.size()), 0, &c->statement_, &tail) != SQLITE_OK)
        return errorFromSqlite(sqlite3_errmsg(c->db_));
    if (tail && *tail) return Error{3000, QStringLiteral("内部エラー: 文が複数あります。")};
    return c;
}

Connection::~Connection() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

Result<bool> Connection::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return errorFromSqlite(sqlite3_errmsg(db_));
}

Value Connection::column(int i, TypeCode type) const {
    sqlite3_stmt* s = statement_;
    if (sqlite3_column_type(s, i) == SQLITE_NULL) return Value{};
    switch (type) {
    case dbBoolean: return sqlite3_column_int64(s, i) != 0;
    case dbByte: return whole<uint8_t>(s, i);
    case dbInteger: return whole<int16_t>(s, i);
    case dbLong: return whole<int32_t>(s, i);
    case dbCurrency: return Currency{std::llround(sqlite3_column_double(s, i) * 10000.0)};
    case dbSingle: return float(sqlite3_column_double(s, i));
    case dbDouble: return sqlite3_column_double(s, i);
    case dbDate: return DateTime{sqlite3_column_double(s, i)};
    case dbText:
    case dbMemo: return text(s, i);
    default:
        if (sqlite3_column_type(s, i) == SQLITE_TEXT) return text(s, i);
        if (sqlite3_column_type(s, i) == SQLITE_INTEGER) return double(sqlite3_column_int64(s, i));
        if (sqlite3_column_type(s, i) == SQLITE_FLOAT) return sqlite3_column_double(s, i);
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
    }
}

}  // namespace tolvik::db::sqlite
