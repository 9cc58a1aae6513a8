#pragma once

#include "db/jet/binder.h"
#include "db/sqlite/virtual_table.h"

#include <sqlite3.h>

#include <memory>

namespace tolvik::db::sqlite {

// A private in-memory SQLite database holding nothing but the virtual tables of one bound
// statement, with the engine's functions and text order, and the statement prepared in it.
// SQLite never opens a file of its own here: the Access file is read through the virtual
// tables only, and nothing can be written to it.
class Connection {
public:
    static Result<std::unique_ptr<Connection>> open(jet::Catalog& catalog, const jet::BoundStatement& bound);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Moves to the next result row: true when there is one.
    Result<bool> step();
    // Column i of the current row as a value of the given type code.
    Value column(int i, TypeCode type) const;

private:
    Connection() = default;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    TableSet tables_;
};

}  // namespace tolvik::db::sqlite
