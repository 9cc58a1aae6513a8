#pragma once

// A statement that only lists columns of one table, read straight from the table.

#include "common/cancel_flag.h"
#include "common/result.h"
#include "engine/bind/binder.h"
#include "engine/bind/catalog.h"
#include "engine/run/result_rows.h"
#include "engine/syntax/ast.h"

#include <memory>
#include <optional>
#include <vector>

namespace tolvik::engine {

// The table's columns a statement lists, in order, when the statement is nothing but a select
// list of plain columns (or *) over one table: no condition, sort, grouping, aggregate,
// DISTINCT, TOP, union, join or stored query, and only field types whose values the table
// gives as the engine would. Such a statement's rows are the table's rows in stored order,
// which is what SQLite's full scan of the table gives too.
std::optional<std::vector<int>> plainTableColumns(const Statement& statement,
                                                  const BoundStatement& bound);

// The rows of one table, the given columns of each, read without SQLite. It can be read again
// from the first row, which is cheaper than keeping what was read. Once `cancel` holds 1,
// step() fails with 3059.
class TableScan final : public ResultRows {
public:
    static Result<std::unique_ptr<TableScan>> open(Catalog& catalog, QString table, std::vector<int> columns,
                                                   const CancelFlag* cancel);

    Result<bool> step() override;
    mdb::Value column(int i, mdb::TypeCode type) const override;
    const mdb::Value* heldColumn(int i) const override;
    bool canRestart() const override { return true; }
    Result<void> restart() override;

private:
    TableScan(Catalog& catalog, QString table, std::vector<int> columns, const CancelFlag* cancel)
        : catalog_(catalog), table_(std::move(table)), columns_(std::move(columns)), cancel_(cancel) {}

    Catalog& catalog_;
    QString table_;
    std::vector<int> columns_;
    const CancelFlag* cancel_;
    std::unique_ptr<RowCursor> rows_;
};

}  // namespace tolvik::engine
