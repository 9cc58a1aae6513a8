// Recognising a plain select list over one table, and reading that table without SQLite.

#include "table_scan.h"

#include "common/error_catalog.h"
#include "engine/bind/emitter.h"

namespace tolvik::engine {

namespace {

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Types whose values come from the table exactly as from SQLite's copy of them (a Decimal's
// key gives back the same number). Others (a replication id, binary data) are left to the engine.
bool readsAsTheEngineDoes(mdb::TypeCode type) { return isNumeric(type) || isExtendedNumeric(type) || isText(type); }

int columnIndex(const TableDef& table, const QString& name) {
    for (int i = 0; i < table.columns.size(); ++i)
        if (same(table.columns[i].name, name)) return i;
    return -1;
}

// The column a select item names, or -1 when it is anything else: an expression, a form
// reference, a name of another source.
int namedColumn(const SelectItem& item, const FromItem& from, const TableDef& table) {
    if (!item.expr || item.expr->kind != Expr::Name || item.expr->bang) return -1;
    const QStringList& parts = item.expr->parts;
    if (parts.size() == 2) {
        const QString& source = from.alias.isEmpty() ? from.name : from.alias;
        if (!same(parts[0], source)) return -1;
    } else if (parts.size() != 1) {
        return -1;
    }
    return columnIndex(table, parts.last());
}

}  // namespace

std::optional<std::vector<int>> plainTableColumns(const Statement& statement, const BoundStatement& bound) {
    if (statement.transform || !statement.query || bound.grouping || bound.tables.size() != 1) return std::nullopt;
    const Query& query = *statement.query;
    if (query.parts.size() != 1 || !query.orderBy.empty()) return std::nullopt;
    const Select& select = query.parts[0];
    if (select.distinct || select.distinctRow || select.top || select.where || !select.groupBy.empty() ||
        select.having || select.from.size() != 1)
        return std::nullopt;
    const FromItem& from = *select.from[0];
    const TableDef& table = bound.tables[0];
    // A stored query of the name would have brought its own tables: this is the table itself.
    if (from.kind != FromItem::Table || !same(from.name, table.name)) return std::nullopt;

    std::vector<int> columns;
    for (const SelectItem& item : select.items) {
        if (item.star) {
            if (!item.starSource.isEmpty() && !same(item.starSource, from.alias.isEmpty() ? from.name : from.alias))
                return std::nullopt;
            for (int i = 0; i < table.columns.size(); ++i) columns.push_back(i);
            continue;
        }
        const int column = namedColumn(item, from, table);
        if (column < 0) return std::nullopt;
        // A name that is also another item's alias could mean that item: the engine decides.
        for (const SelectItem& other : select.items)
            if (&other != &item && !other.alias.isEmpty() && same(other.alias, table.columns[column].name))
                return std::nullopt;
        columns.push_back(column);
    }
    if (columns.size() != size_t(bound.columns.size())) return std::nullopt;
    for (size_t i = 0; i < columns.size(); ++i) {
        const mdb::TypeCode type = table.columns[columns[i]].type;
        if (!readsAsTheEngineDoes(type) || bound.columns[qsizetype(i)].type != type) return std::nullopt;
    }
    return columns;
}

Result<std::unique_ptr<TableScan>> TableScan::open(Catalog& catalog, QString table, std::vector<int> columns,
                                                   const CancelFlag* cancel) {
    std::unique_ptr<TableScan> scan(new TableScan(catalog, std::move(table), std::move(columns), cancel));
    if (auto opened = scan->restart(); !opened) return opened.error();
    return scan;
}

Result<void> TableScan::restart() {
    auto rows = catalog_.rows(table_);
    if (!rows) return rows.error();
    rows_ = std::move(*rows);
    return {};
}

Result<bool> TableScan::step() {
    if (cancel_ && *cancel_ == 1) return cancelled();
    return rows_->next();
}

mdb::Value TableScan::column(int i, mdb::TypeCode) const { return *heldColumn(i); }

const mdb::Value* TableScan::heldColumn(int i) const { return &rows_->value(columns_[size_t(i)]); }

}  // namespace tolvik::engine
