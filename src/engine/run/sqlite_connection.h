#pragma once

// A private in-memory SQLite database holding the virtual tables one statement reads.

#include "common/cancel_flag.h"
#include "engine/bind/binder.h"
#include "engine/run/result_rows.h"
#include "engine/run/virtual_table.h"

#include <sqlite3.h>

#include <memory>

namespace tolvik::engine {

// A private in-memory SQLite database holding nothing but the virtual tables of the tables a
// statement reads, with the engine's functions and text order, and the statement prepared in it.
// SQLite never opens a file of its own here: the Access file is read through the virtual
// tables only, and nothing can be written to it.
class Connection : public ResultRows {
public:
    // `sql` is SQLite's text as the binder writes it for `bound` (its statement, or the rows it
    // groups); table i of its tables is "t<i>" there. Once `cancel` (when given) holds 1, step()
    // fails with 3059.
    static Result<std::unique_ptr<Connection>> open(Catalog& catalog, const BoundStatement& bound,
                                                    const QString& sql, const CancelFlag* cancel = nullptr);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Result<bool> step() override;
    mdb::Value column(int i, mdb::TypeCode type) const override;
    // Column i of the current row as SQLite holds it, valid until the next step.
    sqlite3_value* cell(int i) const { return sqlite3_column_value(statement_, i); }

private:
    Connection() = default;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    const CancelFlag* cancel_ = nullptr;
    TableSet tables_;
};

}  // namespace tolvik::engine
