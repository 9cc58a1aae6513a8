// The query catalog rows of a select query.

#include "mkmdb.h"

namespace mkmdb {

namespace {

// The type row's flag; the query's own kind is written here, and kDistinctFlag and
// kOrderDescending go into the options row's flag and an order row's name1.
constexpr int kSelectType = 1;
constexpr int kDistinctFlag = 0x02;
constexpr int kOrderDescending = 'D';

// Starts a row with only its attribute set; each caller fills the name, expression and flag fields
// its kind of row needs.
QueryRow row(int attribute)
{
    QueryRow r;
    r.attribute = attribute;
    return r;
}

// An empty alias gives no value rather than an empty string, so a source or column without an
// alias leaves that name field unset.
std::optional<std::string> nonEmpty(const std::string& s)
{
    return s.empty() ? std::nullopt : std::optional<std::string>(s);
}

}  // namespace

// The rows Access writes for a select query: start and end marks, the query type, its
// options, then parameters, inputs, output columns, joins, where, group by, having, order by.
void Database::addQuery(std::string name, const SelectQuery& query)
{
    std::vector<QueryRow> rows;
    // The start row's flag is set to 0, while the end row's flag is left as the row was
    // constructed.
    QueryRow start = row(attr::kStart);
    start.flag = 0;
    rows.push_back(start);
    rows.push_back(row(attr::kEnd));
    QueryRow type = row(attr::kType);
    type.flag = kSelectType;
    rows.push_back(type);
    QueryRow options = row(attr::kFlags);
    // The options row is written even without DISTINCT, then with flag 0; DISTINCT sets the 0x02
    // bit.
    options.flag = query.distinct ? kDistinctFlag : 0;
    rows.push_back(options);
    for (const auto& p : query.parameters) {
        QueryRow r = row(attr::kParameter);
        r.name1 = p.name;
        r.flag = p.type;
        rows.push_back(r);
    }
    for (const auto& source : query.sources) {
        QueryRow r = row(attr::kInput);
        r.name1 = source.name;
        r.name2 = nonEmpty(source.alias);
        rows.push_back(r);
    }
    for (const auto& column : query.columns) {
        QueryRow r = row(attr::kColumn);
        r.expression = column.expression;
        r.name1 = nonEmpty(column.alias);
        r.flag = 0;
        rows.push_back(r);
    }
    for (const auto& join : query.joins) {
        QueryRow r = row(attr::kJoin);
        r.name1 = join.left;
        r.name2 = join.right;
        r.expression = join.on;
        // The join's kind is stored as its integer value in the flag, with the two sides in name1
        // and name2 and the ON text as the expression.
        r.flag = int(join.kind);
        rows.push_back(r);
    }
    // Where and having give at most one row each and none when their text is empty, while the
    // lists give one row per entry.
    if (!query.where.empty()) {
        QueryRow r = row(attr::kWhere);
        r.expression = query.where;
        rows.push_back(r);
    }
    for (const auto& group : query.groupBy) {
        QueryRow r = row(attr::kGroupBy);
        r.expression = group;
        r.flag = 0;
        rows.push_back(r);
    }
    if (!query.having.empty()) {
        QueryRow r = row(attr::kHaving);
        r.expression = query.having;
        rows.push_back(r);
    }
    for (const auto& order : query.orderBy) {
        QueryRow r = row(attr::kOrderBy);
        r.expression = order.expression;
        // Descending order puts a one-character "D" in name1; ascending leaves name1 unset.
        if (order.descending)
            r.name1 = std::string(1, char(kOrderDescending));
        rows.push_back(r);
    }
    // The rows go to the overload that takes a row list, in the order built above.
    addQuery(std::move(name), std::move(rows));
}

}  // namespace mkmdb
