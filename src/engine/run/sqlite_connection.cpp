// Preparing a bound statement in a private SQLite database and stepping through its rows.

#include "sqlite_connection.h"

#include "common/error_catalog.h"
#include "engine/run/sqlite_functions.h"
#include "engine/values/sqlite_value.h"

namespace tolvik::engine {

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

// A few thousand steps of SQLite's machine take well under a millisecond, so a cancel is seen
// at once whether SQLite is reading rows, sorting or grouping.
constexpr int kOpsBetweenCancelChecks = 4000;

int cancelRequested(void* flag) { return *static_cast<const CancelFlag*>(flag) == 1 ? 1 : 0; }

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(Catalog& catalog, const BoundStatement& bound,
                                                     const QString& statement, const CancelFlag* cancel) {
    std::unique_ptr<Connection> c(new Connection);
    c->tables_.catalog = &catalog;
    c->tables_.tables = bound.tables;
    c->tables_.cancel = cancel;
    c->tables_.order = catalog.textOrder();
    c->tables_.passesOverRows = !bound.conditionsMayFail;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    if (sqlite3_open_v2(":memory:", &c->db_, flags, nullptr) != SQLITE_OK)
        return engineNotStarted();
    sqlite3_db_config(c->db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(c->db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(c->db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(c->db_, SQLITE_LIMIT_ATTACHED, 0);
    // Sorting, grouping and joined tables go to SQLite's temporary files beyond its default
    // cache of a few megabytes, so a result of any size runs in bounded memory. (A larger cache
    // made grouping a million rows slower, not faster: the sorter's small runs fit the CPU cache.)
    sqlite3_exec(c->db_, "PRAGMA temp_store = FILE;", nullptr, nullptr, nullptr);
    registerFunctions(c->db_, &c->tables_.order);
    auto created = createVirtualTables(c->db_, &c->tables_);
    if (!created.ok()) return created.error();
    sqlite3_set_authorizer(c->db_, authorize, nullptr);
    c->cancel_ = cancel;
    if (cancel) sqlite3_progress_handler(c->db_, kOpsBetweenCancelChecks, cancelRequested, const_cast<CancelFlag*>(cancel));
    const QByteArray sql = statement.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(c->db_, sql.constData(), int(sql.size()), 0, &c->statement_, &tail) != SQLITE_OK)
        return errorFromSqlite(sqlite3_errmsg(c->db_));
    if (tail && *tail) return severalStatements();
    return c;
}

Connection::~Connection() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

Result<bool> Connection::step() {
    // A short statement ends before SQLite would ask: a stop asked for before is seen here.
    if (cancel_ && *cancel_ == 1) return cancelled();
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (rc == SQLITE_INTERRUPT) return cancelled();
    return errorFromSqlite(sqlite3_errmsg(db_));
}

mdb::Value Connection::column(int i, mdb::TypeCode type) const { return toValue(cell(i), type); }

}  // namespace tolvik::engine
