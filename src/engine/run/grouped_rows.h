#pragma once

// Grouped statements run by the engine itself in a hash table instead of SQLite's sort.

#include "engine/bind/binder.h"
#include "engine/run/result_rows.h"
#include "engine/run/sqlite_connection.h"
#include "engine/values/sqlite_value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvik::engine {

// A grouped statement run by the engine itself (the binder's HashGrouping): SQLite streams the
// rows, which are grouped in a hash table and aggregated here as SQLite's aggregates would,
// so that a million rows are not sorted to find a few dozen groups. Every row is read when the
// statement opens; the groups come out in the order SQLite's GROUP BY gives them, then in the
// statement's ORDER BY.
class GroupedRows : public ResultRows {
public:
    // Nothing when the groups outgrow what is held in memory: SQLite then runs the statement.
    static Result<std::optional<std::unique_ptr<GroupedRows>>> group(Catalog& catalog,
                                                                      const BoundStatement& bound,
                                                                      const CancelFlag* cancel);

    Result<bool> step() override;
    mdb::Value column(int i, mdb::TypeCode type) const override;

    // A result cell: a value kept from SQLite or a number computed here.
    struct Cell {
        KeptValue kept;
        CellView number;
        std::string decimalKey;  // a Decimal computed here, which `number` cannot hold
        CellView view() const {
            if (kept) return CellView::of(kept.get());
            if (!decimalKey.empty()) return CellView{SQLITE_BLOB, 0, 0, decimalKey};
            return number;
        }
    };
    struct Group {
        std::vector<KeptValue> keys;
        std::vector<Cell> aggregates;
    };

private:
    GroupedRows(const HashGrouping& plan, TextOrder text) : plan_(plan), text_(text) {}
    CellView slotView(const Group& g, const HashGrouping::Slot& slot) const;
    void sort();

    HashGrouping plan_;
    TextOrder text_;  // what text keys group and sort under
    std::vector<Group> groups_;
    std::vector<size_t> order_;
    size_t next_ = 0;
};

}  // namespace tolvik::engine
