// Grouping rows in a hash table and aggregating them as SQLite's aggregates would.

#include "grouped_rows.h"

#include "common/error_catalog.h"
#include "engine/run/number_total.h"
#include "engine/run/sqlite_functions.h"
#include "engine/values/decimal_key.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace tolvik::engine {

namespace {

using Kind = AggregateCall::Kind;

// Beyond this many groups (a few tens of megabytes of keys and sums) the statement is left to
// SQLite, which sorts on disk in bounded memory.
constexpr size_t kMaxGroups = 50000;
// Spellings remembered beside them: a few for each group.
constexpr size_t kMaxSpellings = 4 * kMaxGroups;

// One aggregate of one group while the rows are read, computed as SQLite's count and the
// engine's jet_* aggregates compute it.
struct Accumulator {
    // Used by CountAll and Count only; the other members serve the remaining kinds, and seen
    // serves only First and Last.
    sqlite3_int64 count = 0;
    NumberTotal total;
    CurrencyTotal currency;
    DecimalTotal decimal;
    KeptValue kept;
    bool seen = false;

    // Takes one row's value for one aggregate. For CountAll `v` is null (see the call below), and
    // CountAll is the one kind that never reads it.
    void add(const HashGrouping::Aggregate& a, sqlite3_value* v, const TextOrder& order) {
        switch (a.kind) {
        case Kind::CountAll: ++count; return;
        case Kind::Count:
            if (sqlite3_value_type(v) != SQLITE_NULL) ++count;
            return;
        case Kind::Sum:
        case Kind::SumDate:
        case Kind::Avg: total.add(v); return;
        case Kind::SumCurrency:
            if (sqlite3_value_type(v) != SQLITE_NULL) currency.add(Currency{sqlite3_value_int64(v)});
            return;
        case Kind::SumDecimal:
        case Kind::AvgDecimal:
            // Only blobs are decimal keys: Null and any other type is skipped, and so is a blob
            // whose key does not decode.
            if (sqlite3_value_type(v) != SQLITE_BLOB) return;
            if (const auto number = decimalFromKey(CellView::of(v).bytes)) decimal.add(*number);
            return;
        case Kind::Max:
        case Kind::Min: {
            if (sqlite3_value_type(v) == SQLITE_NULL) return;
            // The first non-Null value is kept outright. Each later one replaces it when
            // replacesExtreme says so, comparing text in the engine's order only for a collated
            // aggregate.
            if (!kept || replacesExtreme(CellView::of(kept.get()), CellView::of(v), a.kind == Kind::Max,
                                      a.collated ? &order : nullptr))
                kept = keep(v);
            return;
        }
        // First keeps the first row's value even when it is Null, since there is no Null check.
        // Last is overwritten at every row, so it ends with the group's final row.
        case Kind::First:
            if (seen) return;
            [[fallthrough]];
        case Kind::Last:
            kept = keep(v);
            seen = true;
            return;
        }
    }

    // Turns the running state into the group's cell. A total that took no value leaves the cell as
    // constructed; a sum or average the total cannot represent gives the overflow error.
    Result<GroupedRows::Cell> finish(Kind kind) {
        GroupedRows::Cell cell;
        switch (kind) {
        case Kind::CountAll:
        case Kind::Count: cell.number = CellView::ofInteger(count); break;
        case Kind::Sum:
        case Kind::SumDate:
        case Kind::Avg: {
            if (total.empty()) break;
            const auto number = kind == Kind::Sum ? total.sum() : kind == Kind::SumDate ? total.dateSum() : total.average();
            if (!number) return tolvik::overflow();
            cell.number = *number;
            break;
        }
        case Kind::SumCurrency:
            if (currency.empty()) break;
            if (const auto total = currency.total()) cell.number = CellView::ofInteger(total->scaled);
            else return tolvik::overflow();
            break;
        case Kind::SumDecimal:
        case Kind::AvgDecimal: {
            if (decimal.empty()) break;
            const auto number = kind == Kind::SumDecimal ? decimal.total() : decimal.mean();
            if (!number) return tolvik::overflow();
            // The buffer is sized to the largest key, and writeDecimalKey returns the length
            // written, so only those bytes are copied.
            unsigned char key[kDecimalKeyMax];
            cell.decimalKey.assign(reinterpret_cast<const char*>(key), size_t(writeDecimalKey(key, *number)));
            break;
        }
        case Kind::Max:
        case Kind::Min:
        case Kind::First:
        // Moves the kept value out, so each accumulator is finished once.
        case Kind::Last: cell.kept = std::move(kept); break;
        }
        return cell;
    }
};

}  // namespace

// Runs the plan's row select through a Connection and groups its rows in memory. The first
// keyCount cells of each row are the group keys, and each aggregate reads its own column. The
// result is an empty optional when the groups would pass kMaxGroups, which leaves the statement to
// SQLite; read errors and aggregate overflow are errors.
Result<std::optional<std::unique_ptr<GroupedRows>>> GroupedRows::group(Catalog& catalog,
                                                                        const BoundStatement& bound,
                                                                        const CancelFlag* cancel) {
    const HashGrouping& plan = *bound.grouping;
    auto opened = Connection::open(catalog, bound, plan.rowsSql, cancel);
    if (!opened.ok()) return opened.error();
    Connection& rows = **opened;
    std::unique_ptr<GroupedRows> out(new GroupedRows(plan, catalog.textOrder()));
    const TextOrder& order = out->text_;

    // Keys are the leading columns of each row, one per entry of textKeys.
    const size_t keyCount = plan.textKeys.size();
    std::unordered_map<std::string, size_t> index;
    // A key under the Japanese order costs the collator's work: a spelling met before finds its
    // group by its bytes alone.
    const bool bySpelling =
        order.kind() == TextOrder::Japanese && std::find(plan.textKeys.begin(), plan.textKeys.end(), true) != plan.textKeys.end();
    std::unordered_map<std::string, size_t> spellings;
    std::vector<std::vector<Accumulator>> accumulators;
    std::string key, spelling;
    for (;;) {
        auto more = rows.step();
        if (!more.ok()) return more.error();
        if (!*more) break;
        std::optional<size_t> known;
        // The spelling is built without a text order, from the raw bytes, so a spelling seen
        // before skips the collator. Under any order other than Japanese this step is skipped.
        if (bySpelling) {
            spelling.clear();
            for (size_t k = 0; k < keyCount; ++k) appendGroupKey(CellView::of(rows.cell(int(k))), nullptr, spelling);
            if (const auto found = spellings.find(spelling); found != spellings.end()) known = found->second;
        }
        if (!known) {
            key.clear();
            for (size_t k = 0; k < keyCount; ++k)
                appendGroupKey(CellView::of(rows.cell(int(k))), plan.textKeys[k] ? &order : nullptr, key);
            // A new key is given the index the group will take once pushed.
            auto [at, added] = index.try_emplace(key, out->groups_.size());
            if (added) {
                // The key is already in `index` here, but returning drops the whole result.
                if (out->groups_.size() == kMaxGroups) return std::optional<std::unique_ptr<GroupedRows>>();
                // The first row of a group gives its keys (of texts equal but for case, the first).
                Group g;
                for (size_t k = 0; k < keyCount; ++k) g.keys.push_back(keep(rows.cell(int(k))));
                out->groups_.push_back(std::move(g));
                accumulators.emplace_back(plan.aggregates.size());
            }
            known = at->second;
            // Once the spelling table is full, further spellings still find their group through
            // the collated key; only the shortcut is lost.
            if (bySpelling && spellings.size() < kMaxSpellings) spellings.emplace(spelling, *known);
        }
        std::vector<Accumulator>& group = accumulators[*known];
        for (size_t a = 0; a < plan.aggregates.size(); ++a) {
            const int column = plan.aggregates[a].column;
            // A negative column means the aggregate reads no value and is given a null pointer.
            group[a].add(plan.aggregates[a], column >= 0 ? rows.cell(column) : nullptr, order);
        }
    }
    // Aggregates are finished only after every row is read; one overflowing group fails the whole
    // statement.
    for (size_t g = 0; g < out->groups_.size(); ++g)
        for (size_t a = 0; a < plan.aggregates.size(); ++a) {
            auto cell = accumulators[g][a].finish(plan.aggregates[a].kind);
            if (!cell.ok()) return cell.error();
            out->groups_[g].aggregates.push_back(std::move(*cell));
        }
    out->sort();
    return std::optional{std::move(out)};
}

// A slot names either a group key or an aggregate by index; key slots read the group's kept key.
CellView GroupedRows::slotView(const Group& g, const HashGrouping::Slot& slot) const {
    if (slot.key) return CellView::of(g.keys[size_t(slot.index)].get());
    return g.aggregates[size_t(slot.index)].view();
}

// GROUP BY's order first (the keys ascending, text in the engine's order), then the statement's
// sort keys, ties keeping the groups' order.
void GroupedRows::sort() {
    order_.resize(groups_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // Groups are ordered by their keys, with text compared in the engine's order only where
    // textKeys marks a key as text.
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < plan_.textKeys.size(); ++k) {
            const int c = compareCells(CellView::of(groups_[a].keys[k].get()), CellView::of(groups_[b].keys[k].get()),
                                       plan_.textKeys[k] ? &text_ : nullptr);
            if (c != 0) return c < 0;
        }
        return false;
    });
    if (plan_.order.empty()) return;
    // The sort is stable, so groups equal on the statement's sort keys keep their key order. For
    // example, with a descending sort on a sum, two groups both summing to 5 stay in GROUP BY
    // order.
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        for (const HashGrouping::SortKey& key : plan_.order) {
            const int c = compareCells(slotView(groups_[a], key.slot), slotView(groups_[b], key.slot),
                                         key.collated ? &text_ : nullptr);
            if (c != 0) return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
}

// next_ is one past the current group in order_. With 2 groups, next_ goes 0→1 (true), 1→2 (true);
// at 2 it is set to 3 and false is returned, and later calls keep returning false.
Result<bool> GroupedRows::step() {
    if (next_ >= order_.size()) {
        next_ = order_.size() + 1;
        return false;
    }
    ++next_;
    return true;
}

// Valid only after step returned true. Max, Min, First and Last cells are converted from their
// kept value, the others from the cell's view.
mdb::Value GroupedRows::column(int i, mdb::TypeCode type) const {
    const Group& g = groups_[order_[next_ - 1]];
    const HashGrouping::Slot& slot = plan_.outputs[size_t(i)];
    if (slot.key) return toValue(g.keys[size_t(slot.index)].get(), type);
    const Cell& cell = g.aggregates[size_t(slot.index)];
    return cell.kept ? toValue(cell.kept.get(), type) : toValue(cell.view(), type);
}

}  // namespace tolvik::engine
