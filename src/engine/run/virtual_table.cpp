// The SQLite virtual table module that streams an Access table's rows.

#include "virtual_table.h"

#include "common/error_catalog.h"
#include "engine/bind/emitter.h"
#include "engine/run/sqlite_functions.h"
#include "engine/values/sqlite_value.h"

namespace tolvik::db::sqlite {

namespace {

struct Table {
    sqlite3_vtab base{};
    TableSet* set = nullptr;
    int index = 0;
};

struct Cursor {
    sqlite3_vtab_cursor base{};
    std::unique_ptr<jet::RowCursor> rows;
    bool eof = true;
    sqlite3_int64 rowid = 0;
};

void setError(sqlite3_vtab* vtab, const Error& e) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("jet:%d:%s", e.number, e.message.toUtf8().constData());
}

int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    auto* set = static_cast<TableSet*>(aux);
    bool ok = false;
    const int index = argc > 3 ? QString::fromUtf8(argv[3]).toInt(&ok) : -1;
    if (!ok || index < 0 || index >= set->tables.size()) {
        *error = sqlite3_mprintf("no such table");
        return SQLITE_ERROR;
    }
    QStringList columns;
    const jet::TableDef& def = set->tables[index];
    for (int i = 0; i < def.columns.size(); ++i)
        columns.append(QStringLiteral("c%1 %2").arg(i).arg(jet::sqlTypeName(def.columns[i].type)));
    if (columns.isEmpty()) columns.append(QStringLiteral("c0"));
    const QByteArray schema = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(u", ")).toUtf8();
    const int rc = sqlite3_declare_vtab(db, schema.constData());
    if (rc != SQLITE_OK) return rc;
    auto* table = new Table;
    table->set = set;
    table->index = index;
    *out = &table->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    // A full scan every time: the file has no index SQLite could use through this table.
    info->estimatedCost = 1e6;
    info->estimatedRows = 1000000;
    return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new Cursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<Cursor*>(c);
    return SQLITE_OK;
}

int advance(Cursor* cursor) {
    auto moved = cursor->rows->next();
    if (!moved.ok()) {
        setError(cursor->base.pVtab, moved.error());
        cursor->eof = true;
        return SQLITE_ERROR;
    }
    cursor->eof = !moved.value();
    ++cursor->rowid;
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**) {
    auto* cursor = reinterpret_cast<Cursor*>(c);
    auto* table = reinterpret_cast<Table*>(c->pVtab);
    auto rows = table->set->catalog->rows(table->set->tables[table->index].name);
    if (!rows.ok()) {
        setError(c->pVtab, rows.error());
        return SQLITE_ERROR;
    }
    cursor->rows = std::move(rows.value());
    cursor->rowid = 0;
    return advance(cursor);
}

int next(sqlite3_vtab_cursor* c) { return advance(reinterpret_cast<Cursor*>(c)); }

int eof(sqlite3_vtab_cursor* c) { return reinterpret_cast<Cursor*>(c)->eof ? 1 : 0; }

int column(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int i) {
    setResult(ctx, reinterpret_cast<Cursor*>(c)->rows->value(i));
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* c, sqlite3_int64* out) {
    *out = reinterpret_cast<Cursor*>(c)->rowid;
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

Result<void> createVirtualTables(sqlite3* db, TableSet* tables) {
    if (sqlite3_create_module_v2(db, "jet", &kModule, tables, nullptr) != SQLITE_OK)
        return sqliteFailure(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 0; i < tables->tables.size(); ++i) {
        const QByteArray sql = QStringLiteral("CREATE VIRTUAL TABLE temp.t%1 USING jet(%1)").arg(i).toUtf8();
        char* message = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            Error e = errorFromSqlite(message);
            sqlite3_free(message);
            return e;
        }
    }
    return {};
}

}  // namespace tolvik::db::sqlite
