// Binding a parsed statement: names resolved, stored queries expanded, types found, SQL written.

#include "binder.h"

#include "common/error_catalog.h"
#include "engine/bind/emitter.h"
#include "engine/syntax/parser.h"

#include <map>
#include <set>

namespace tolvik::engine {

namespace {

// Stored queries over stored queries deeper than this are refused, long before the stack is.
constexpr int kMaxQueryNesting = 50;

// Raised inside the binder only; bind() turns it into an Error.
struct Failure {
    Error error;
};

// Any failed Result is thrown as a Failure, so every nested bind step unwinds straight to bind(),
// which hands back that Error; callers here use the value without checking.
template <class T>
T take(Result<T> r) {
    if (!r.ok()) throw Failure{r.error()};
    return std::move(r.value());
}

// Every name is matched this way: tables, columns, aliases, stored queries and parameters, so
// "orders" finds "Orders".
bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// sql is how SQLite reaches the column, the source's alias and the column's position, e.g.
// "s2.c3".
struct SourceColumn {
    QString name;
    mdb::TypeCode type;
    QString sql;
};

struct Source {
    QString name;  // what a qualified name refers to it by: the alias, or the table's name
    std::vector<SourceColumn> columns;
};

// One scope per SELECT being bound; outer links a subquery to its enclosing SELECT so correlated
// names resolve, select lets a name fall back to a select-list alias, and aliasesBeingBound holds
// the items whose alias is being expanded so an alias cannot expand into itself.
struct Scope {
    Scope* outer = nullptr;
    std::vector<Source> sources;
    const Select* select = nullptr;
    std::set<int> aliasesBeingBound;
};

// Where an expression stands decides what it may hold.
struct Context {
    bool aggregates = false;  // select list, HAVING, ORDER BY
    bool aliases = false;     // names of the select list may stand for their expressions
};

// A bound SELECT or UNION: its SQL and result columns, which are named c0, c1, ... in SQLite.
struct Part {
    QString sql;
    QList<ColumnDef> columns;
    // Set only when the engine can group the rows itself; sql stays complete either way.
    std::optional<HashGrouping> grouping;
};

QString columnName(int i) { return QStringLiteral("c%1").arg(i); }

// One binder serves one statement; tables, materialized reads, parameters and source aliases
// accumulate across all the nested queries and stored queries it expands.
class Binder {
public:
    Binder(Catalog& catalog, const BindOptions& options) : catalog_(catalog), options_(options) {}

    // Declared parameters are added first so they keep their declared order ahead of names found
    // while binding; the top query is the one place reads may stream.
    BoundStatement run(const Statement& st) {
        text_ = &st.text;
        for (const QString& p : st.declaredParameters) addParameter(p);
        // A crosstab is run as the select of its rows, which the caller writes for it.
        if (st.transform) throw Failure{crosstabNeedsRewrite()};
        Part part = bindQuery(*st.query, nullptr, true);
        // Declared parameters and every unresolved name both land in parameters_, so binding fails
        // naming them all unless parametersAsNull lets them run as NULL.
        if (!parameters_.isEmpty() && !options_.parametersAsNull) throw Failure{tooFewParameters(parameters_)};
        BoundStatement out;
        out.sql = ctes_.isEmpty() ? part.sql : QStringLiteral("WITH %1 %2").arg(ctes_.join(QStringLiteral(", ")), part.sql);
        out.columns = part.columns;
        out.tables = tables_;
        out.grouping = part.grouping;
        out.conditionsMayFail = conditionsMayFail_;
        // The rows query reads the same FROM, which may name m-tables defined only in the WITH
        // clause, so it gets the same prefix.
        if (out.grouping && !ctes_.isEmpty())
            out.grouping->rowsSql = QStringLiteral("WITH %1 %2").arg(ctes_.join(QStringLiteral(", ")), out.grouping->rowsSql);
        return out;
    }

private:
    // text_ points to the SQL currently being bound, swapped while a stored query is expanded, so
    // spans cut from that query's own text.
    QString span(int begin, int end) const { return text_->mid(begin, end - begin); }
    QString span(const Expr& e) const { return span(e.begin, e.end); }

    // Duplicates are dropped case-insensitively, keeping the first spelling and position.
    void addParameter(const QString& name) {
        for (const QString& p : parameters_)
            if (same(p, name)) return;
        parameters_.append(name);
    }

    // One entry per distinct table name: reading Orders twice gives index 0 both times, and the
    // index names it in SQL as t0.
    int tableIndex(const TableDef& def) {
        for (int i = 0; i < tables_.size(); ++i)
            if (same(tables_[i].name, def.name)) return i;
        tables_.append(def);
        return int(tables_.size()) - 1;
    }

    // Tables read more than once (joins, sub-queries) are read once into SQLite's temporary
    // storage, where SQLite can index them for the join; a table read once streams.
    QString tableSource(int index, bool streamable) {
        const QString table = QStringLiteral("t%1").arg(index);
        if (streamable) return table;
        const QString name = QStringLiteral("m%1").arg(index);
        // materialized_ keeps one CTE per table however many reads ask for it; later reads reuse
        // the same m-name.
        if (!materialized_.contains(index)) {
            materialized_.insert(index);
            ctes_.append(QStringLiteral("%1 AS MATERIALIZED (SELECT * FROM %2)").arg(name, table));
        }
        return name;
    }

    // The counter is shared by the whole statement, so aliases s0, s1, ... never clash between
    // nested queries.
    QString newSourceAlias() { return QStringLiteral("s%1").arg(nextSource_++); }

    // ---- queries

    Part bindQuery(const Query& q, Scope* outer, bool streamable) {
        if (q.parts.size() == 1) return bindSelect(q.parts[0], &q.orderBy, outer, streamable);
        std::vector<Part> parts;
        for (const Select& s : q.parts) parts.push_back(bindSelect(s, nullptr, outer, streamable));
        // Column counts are compared against the first part, whose width is reported along with
        // the first mismatching one.
        const int width = int(parts[0].columns.size());
        for (const Part& p : parts)
            if (int(p.columns.size()) != width) throw Failure{unionColumnCount(width, int(p.columns.size()))};
        Part out;
        out.columns = parts[0].columns;
        for (int c = 0; c < width; ++c) {
            std::vector<mdb::TypeCode> types;
            for (const Part& p : parts) types.push_back(p.columns[c].type);
            out.columns[c].type = commonType(types);
            // A column that is untyped NULL in every part is given Text.
            if (out.columns[c].type == kNullType) out.columns[c].type = mdb::dbText;
        }
        QStringList sqls;
        for (Part& p : parts) {
            QStringList converted;
            bool needed = false;
            for (int c = 0; c < width; ++c) {
                const Typed t = plain(QStringLiteral("p.") + columnName(c), p.columns[c].type);
                QString sql = convertedTo(t, out.columns[c].type);
                if (isText(out.columns[c].type)) sql = withCollation(sql);
                // A part is wrapped in a converting SELECT only when some column's SQL actually
                // changes; otherwise it is passed through with SELECT *.
                needed = needed || sql != t.sql;
                converted.append(QStringLiteral("%1 AS %2").arg(sql, columnName(c)));
            }
            sqls.append(needed ? QStringLiteral("SELECT %1 FROM (%2) AS p").arg(converted.join(u", "), p.sql)
                               : QStringLiteral("SELECT * FROM (%1)").arg(p.sql));
        }
        QString sql = sqls[0];
        for (qsizetype i = 1; i < sqls.size(); ++i)
            sql += (q.unionAll[size_t(i - 1)] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ")) + sqls[i];
        if (!q.orderBy.empty()) {
            QStringList keys;
            for (const OrderItem& o : q.orderBy) {
                int found = -1;
                // A union's sort key must be a plain name matching a result column of the first
                // part by its last name part, so "ORDER BY t.Name" finds "Name"; expressions and
                // bang names are refused.
                if (o.expr->kind == Expr::Name && !o.expr->bang)
                    for (int c = 0; c < width && found < 0; ++c)
                        if (same(out.columns[c].name, o.expr->parts.last())) found = c;
                if (found < 0) throw Failure{syntaxInOrderBy(QStringLiteral("ユニオン クエリの列名ではありません: '%1'").arg(span(*o.expr)))};
                QString key = columnName(found);
                if (isText(out.columns[found].type)) key = sortKeyOf(key);
                keys.append(key + (o.descending ? QStringLiteral(" DESC") : QString()));
            }
            sql = QStringLiteral("SELECT * FROM (%1) ORDER BY %2").arg(sql, keys.join(u", "));
        }
        out.sql = sql;
        return out;
    }

    struct Item {
        Typed value;
        QString name;
        QString qualifier;  // the source of a plain column reference
        QString text;       // for messages
    };

    struct Key {
        Typed value;
        bool descending;
        QString text;
    };

    // The grouping of a select for the engine to do itself, when every result column and sort
    // key is a group key or a bare aggregate; `columns` receives what SQLite is to stream.
    static std::optional<HashGrouping> hashGrouping(const std::vector<Typed>& groups, const std::vector<Item>& items,
                                                    const std::vector<Key>& keys, QStringList& columns) {
        HashGrouping plan;
        for (const Typed& g : groups) {
            if (g.predicate) return std::nullopt;
            plan.textKeys.push_back(isText(g.type));
            columns.append(valueOf(g));
        }
        auto slotOf = [&](const Typed& t) -> std::optional<HashGrouping::Slot> {
            for (size_t k = 0; k < groups.size(); ++k)
                if (groups[k].sql == t.sql) return HashGrouping::Slot{true, int(k)};
            if (!t.call) return std::nullopt;
            HashGrouping::Aggregate aggregate{t.call->kind, t.call->collated, -1};
            if (!t.call->argument.isEmpty()) {
                aggregate.column = int(columns.size());
                columns.append(t.call->argument);
            }
            plan.aggregates.push_back(aggregate);
            return HashGrouping::Slot{false, int(plan.aggregates.size()) - 1};
        };
        for (const Item& item : items) {
            const auto slot = slotOf(item.value);
            if (!slot) return std::nullopt;
            plan.outputs.push_back(*slot);
        }
        for (const Key& key : keys) {
            const auto slot = slotOf(key.value);
            if (!slot) return std::nullopt;
            plan.order.push_back({*slot, isText(key.value.type), key.descending});
        }
        return plan;
    }

    Part bindSelect(const Select& s, const std::vector<OrderItem>* orderBy, Scope* outer, bool streamable) {
        Scope scope;
        scope.outer = outer;
        scope.select = &s;
        // Only a lone table or subquery may stream; a join, or several FROM items, reads its
        // tables more than once.
        const bool singleSource = s.from.size() == 1 && s.from[0]->kind != FromItem::Join;
        QStringList from;
        for (const FromPtr& f : s.from) from.append(bindFrom(*f, scope, streamable && singleSource));

        const Context plain{false, true};
        const Context aggregating{true, true};
        std::optional<Typed> where;
        if (s.where) {
            where = bindExpr(*s.where, scope, plain, QStringLiteral("WHERE"));
            conditionsMayFail_ = conditionsMayFail_ || mayFail(truthOf(*where));
        }
        std::vector<Typed> groups;
        // GROUP BY is bound without aggregates or aliases, so it cannot use a select-list name.
        for (const ExprPtr& g : s.groupBy) groups.push_back(bindExpr(*g, scope, Context{false, false}, QStringLiteral("GROUP BY")));

        std::vector<Item> items;
        for (size_t i = 0; i < s.items.size(); ++i) {
            const SelectItem& si = s.items[i];
            if (si.star) {
                expandStar(si, scope, items);
                continue;
            }
            Item item;
            item.value = bindExpr(*si.expr, scope, aggregating, QString());
            item.text = span(*si.expr);
            if (!si.alias.isEmpty()) {
                item.name = si.alias;
            } else if (si.expr->kind == Expr::Name && !si.expr->bang && item.value.type != kNullType) {
                item.name = si.expr->parts.last();
                if (si.expr->parts.size() == 2) item.qualifier = si.expr->parts.first();
            } else {
                item.name = QStringLiteral("Expr%1").arg(1000 + int(i));
            }
            items.push_back(std::move(item));
        }
        // A star over sources with no columns can leave the list empty.
        if (items.empty()) throw Failure{syntaxInSelect(QStringLiteral("選択する列がありません"))};
        nameDuplicates(items);

        std::optional<Typed> having;
        if (s.having) having = bindExpr(*s.having, scope, aggregating, QString());

        std::vector<Key> keys;
        if (orderBy)
            for (const OrderItem& o : *orderBy) {
                // Only literals are skipped; any other key is bound in the select's scope,
                // aggregates allowed.
                if (o.expr->kind == Expr::Literal) continue;  // a constant does not order anything
                keys.push_back({bindExpr(*o.expr, scope, aggregating, QString()), o.descending, span(*o.expr)});
            }

        // An item, HAVING or key passes when its SQL equals a group key's, or when each of its
        // free columns is one; free holds only this select's columns, so correlated outer columns
        // never fail. With GROUP BY s0.c1, s0.c1+1 passes and s0.c2 fails.
        bool grouped = !groups.empty() || (having && having->aggregate);
        for (const Item& i : items) grouped = grouped || i.value.aggregate;
        for (const Key& k : keys) grouped = grouped || k.value.aggregate;
        if (grouped) {
            QStringList groupSqls;
            for (const Typed& g : groups) groupSqls.append(g.sql);
            auto check = [&](const Typed& t, const QString& text) {
                if (groupSqls.contains(t.sql)) return;
                for (const QString& column : t.free)
                    if (!groupSqls.contains(column)) throw Failure{notPartOfAggregate(text)};
            };
            for (const Item& i : items) check(i.value, i.text);
            if (having) check(*having, span(*s.having));
            for (const Key& k : keys) check(k.value, k.text);
        }

        QStringList columns;
        Part out;
        for (size_t i = 0; i < items.size(); ++i) {
            const Typed& v = items[i].value;
            columns.append(QStringLiteral("%1 AS %2").arg(collatedOf(v), columnName(int(i))));
            // A predicate is reported as Boolean and an untyped NULL as Text.
            out.columns.append(ColumnDef{items[i].name, v.predicate ? mdb::dbBoolean : v.type == kNullType ? mdb::dbText : v.type});
        }
        // DISTINCTROW adds DISTINCT only in an ungrouped select whose FROM is not exactly one
        // non-join item.
        const bool distinct = s.distinct || (s.distinctRow && !grouped && (s.from.size() > 1 || !singleSource));
        QString sql = QStringLiteral("SELECT %1%2").arg(distinct ? QStringLiteral("DISTINCT ") : QString(), columns.join(u", "));
        // Remembered so the TOP path can splice extra key columns in between the select list and
        // FROM.
        const qsizetype columnsEnd = sql.size();
        if (!from.isEmpty()) sql += QStringLiteral(" FROM ") + from.join(u", ");
        if (where) sql += QStringLiteral(" WHERE ") + truthOf(*where);
        if (!groups.empty()) {
            QStringList g;
            for (const Typed& t : groups) g.append(collatedOf(t));
            sql += QStringLiteral(" GROUP BY ") + g.join(u", ");
        }
        if (having) sql += QStringLiteral(" HAVING ") + truthOf(*having);

        QStringList order;
        for (const Key& k : keys) order.append(sortedOf(k.value) + (k.descending ? QStringLiteral(" DESC") : QString()));

        // Without TOP the sort keys go straight into ORDER BY, followed by the group keys, and
        // hash grouping is tried only with GROUP BY, a FROM, and no HAVING or DISTINCT; its rows
        // query streams the same FROM and WHERE unsorted.
        if (!s.top) {
            // Groups that tie on the sort keys keep GROUP BY's order, as when the engine
            // groups them itself.
            if (!order.isEmpty())
                for (const Typed& g : groups) order.append(sortedOf(g));
            if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(u", ");
            out.sql = sql;
            if (!groups.empty() && !having && !distinct && !from.isEmpty()) {
                QStringList rowsColumns;
                out.grouping = hashGrouping(groups, items, keys, rowsColumns);
                if (out.grouping) {
                    out.grouping->rowsSql = QStringLiteral("SELECT %1 FROM %2").arg(rowsColumns.join(u", "), from.join(u", "));
                    if (where) out.grouping->rowsSql += QStringLiteral(" WHERE ") + truthOf(*where);
                }
            }
            return out;
        }
        // TOP keeps the rows that tie with the last one kept, as the engine does: the rows are
        // ranked by the sort keys, carried along as extra columns k0, k1, ...
        const Top top = *s.top;
        QStringList outerColumns, rankKeys;
        for (size_t i = 0; i < items.size(); ++i) outerColumns.append(columnName(int(i)));
        QString core = sql;
        if (!keys.empty()) {
            QStringList extra;
            for (size_t i = 0; i < keys.size(); ++i) {
                const QString k = QStringLiteral("k%1").arg(i);
                extra.append(QStringLiteral("%1 AS %2").arg(collatedOf(keys[i].value), k));
                rankKeys.append((isText(keys[i].value.type) ? sortKeyOf(k) : k) +
                                (keys[i].descending ? QStringLiteral(" DESC") : QString()));
            }
            const QString head = QStringLiteral("SELECT %1%2, %3")
                                     .arg(distinct ? QStringLiteral("DISTINCT ") : QString(), columns.join(u", "), extra.join(u", "));
            core = head + core.mid(columnsEnd);
        }
        // With no keys row_number() keeps exactly the count, in no set order; rank() gives tied
        // rows one rank, so TOP 2 over prices 1, 2, 2, 2, 5 keeps ranks 1, 2, 2, 2: four rows.
        const QString rank = keys.empty() ? QStringLiteral("row_number() OVER ()")
                                          : QStringLiteral("rank() OVER (ORDER BY %1)").arg(rankKeys.join(u", "));
        // For a percent, 10 rows at TOP 25 PERCENT give 2.5, and ranks 1 to 3 pass (r_ - 1 is at
        // most 2), so the count rounds up; a plain count is written as a whole number.
        const QString limit = top.percent ? QStringLiteral("(r_ - 1) < n_ * %1 / 100.0").arg(top.count, 0, 'g', 17)
                                          : QStringLiteral("r_ <= %1").arg(qint64(top.count));
        out.sql = QStringLiteral("SELECT %1 FROM (SELECT *, %2 AS r_, count(*) OVER () AS n_ FROM (%3)) WHERE %4%5")
                      .arg(outerColumns.join(u", "), rank, core, limit,
                           keys.empty() ? QString() : QStringLiteral(" ORDER BY ") + rankKeys.join(u", "));
        return out;
    }

    // A qualified star expands only the source of that name; an unqualified one expands every
    // source in FROM order, each column carrying itself as free so the grouping check applies to
    // it.
    void expandStar(const SelectItem& si, Scope& scope, std::vector<Item>& items) {
        bool any = false;
        for (const Source& src : scope.sources) {
            if (!si.starSource.isEmpty() && !same(src.name, si.starSource)) continue;
            any = true;
            for (const SourceColumn& c : src.columns) {
                Item item;
                item.value.sql = c.sql;
                item.value.type = c.type;
                item.value.free = {c.sql};
                item.name = c.name;
                item.qualifier = src.name;
                item.text = src.name + u'.' + c.name;
                items.push_back(std::move(item));
            }
        }
        if (!any) {
            if (si.starSource.isEmpty()) throw Failure{noInputTables()};
            throw Failure{noSuchTable(si.starSource)};
        }
    }

    // Two result columns of one name taken from different tables are told apart by their
    // table, as the engine names them (Orders.OrderID, [Order Details].OrderID).
    static void nameDuplicates(std::vector<Item>& items) {
        // Every name is compared as it was before any is qualified, so that all the columns
        // sharing a name get their table's name (Customers.CompanyName, Shippers.CompanyName).
        std::vector<bool> duplicate(items.size(), false);
        // An item is marked only when another item has the same name and a different non-empty
        // qualifier, so two ID columns of one table stay unrenamed, and an aliased item, having no
        // qualifier, is never renamed.
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = 0; j < items.size(); ++j)
                if (i != j && same(items[i].name, items[j].name) && !items[j].qualifier.isEmpty() &&
                    !same(items[i].qualifier, items[j].qualifier))
                    duplicate[i] = true;
        for (size_t i = 0; i < items.size(); ++i)
            if (duplicate[i] && !items[i].qualifier.isEmpty()) items[i].name = items[i].qualifier + u'.' + items[i].name;
    }

    // ---- FROM

    QString bindFrom(const FromItem& f, Scope& scope, bool streamable) {
        switch (f.kind) {
        case FromItem::Table: return bindNamedSource(f, scope, streamable);
        case FromItem::Subquery: {
            const Part p = bindQuery(*f.query, nullptr, streamable);
            return addDerivedSource(p, f.alias.isEmpty() ? QStringLiteral("Query%1").arg(nextSource_) : f.alias, scope);
        }
        case FromItem::Join: {
            const QString left = bindFrom(*f.left, scope, false);
            const QString right = bindFrom(*f.right, scope, false);
            const Typed on = bindExpr(*f.on, scope, Context{false, false}, QStringLiteral("ON"));
            conditionsMayFail_ = conditionsMayFail_ || mayFail(truthOf(on));
            // Any join type other than inner or left is written as RIGHT.
            const char* type = f.joinType == FromItem::Inner ? "INNER" : f.joinType == FromItem::Left ? "LEFT" : "RIGHT";
            return QStringLiteral("(%1 %2 JOIN %3 ON %4)").arg(left, QLatin1String(type), right, truthOf(on));
        }
        }
        return {};
    }

    // The derived source's columns are reached through a fresh alias, e.g. "s4.c0".
    QString addDerivedSource(const Part& p, const QString& name, Scope& scope) {
        const QString alias = newSourceAlias();
        Source src;
        src.name = name;
        for (int i = 0; i < p.columns.size(); ++i)
            src.columns.push_back({p.columns[i].name, p.columns[i].type, alias + u'.' + columnName(i)});
        scope.sources.push_back(std::move(src));
        return QStringLiteral("(%1) AS %2").arg(p.sql, alias);
    }

    // A table is looked up before a stored query, so a table of that name wins. The stored query
    // is bound with no outer scope, so it cannot see the enclosing query's columns; a Failure
    // inside abandons the whole binder, so text_ and queryStack_ need no restoring on that path.
    QString bindNamedSource(const FromItem& f, Scope& scope, bool streamable) {
        if (const auto table = take(catalog_.table(f.name))) {
            const int index = tableIndex(*table);
            const QString alias = newSourceAlias();
            Source src;
            src.name = f.alias.isEmpty() ? table->name : f.alias;
            for (int i = 0; i < table->columns.size(); ++i)
                src.columns.push_back({table->columns[i].name, table->columns[i].type, alias + u'.' + columnName(i)});
            scope.sources.push_back(std::move(src));
            return QStringLiteral("%1 AS %2").arg(tableSource(index, streamable), alias);
        }
        const auto stored = take(catalog_.storedQuery(f.name));
        if (!stored) throw Failure{noSuchTable(f.name)};
        if (!returnsRows(stored->kind)) throw Failure{notASelectQuery(f.name)};
        // A query already being expanded is refused as a cycle, and 50 nested expansions as too
        // complex.
        for (const QString& open : queryStack_)
            if (same(open, f.name)) throw Failure{queryCycle(f.name)};
        if (queryStack_.size() >= kMaxQueryNesting) throw Failure{tooComplex()};
        auto parsed = parse(stored->sql);
        if (!parsed.ok()) {
            Error e = parsed.error();
            // Parse errors inside a stored query name that query, since its text is not the user's
            // statement.
            e.message += QStringLiteral(" (クエリ '%1')").arg(f.name);
            throw Failure{e};
        }
        if (parsed->transform) throw Failure{storedCrosstabNotRunnable(f.name)};
        queryStack_.append(f.name);
        const QString* outerText = text_;
        text_ = &parsed->text;
        for (const QString& p : parsed->declaredParameters) addParameter(p);
        const Part p = bindQuery(*parsed->query, nullptr, streamable);
        text_ = outerText;
        queryStack_.removeLast();
        return addDerivedSource(p, f.alias.isEmpty() ? f.name : f.alias, scope);
    }

    // ---- expressions

    Typed bindExpr(const Expr& e, Scope& scope, const Context& ctx, const QString& clause) {
        const QString where = span(e);
        switch (e.kind) {
        case Expr::Literal: return literal(e.value, where);
        case Expr::Name: return resolveName(e, scope, ctx, clause);
        // A bare * is only valid inside an aggregate call, which bindCall handles before binding
        // its argument.
        case Expr::AllColumns: throw Failure{syntaxInExpression(where)};
        case Expr::Unary: return take(unary(e.op, bindExpr(*e.args[0], scope, ctx, clause), where));
        case Expr::Binary:
            return take(binary(e.op, bindExpr(*e.args[0], scope, ctx, clause), bindExpr(*e.args[1], scope, ctx, clause), where));
        case Expr::Like: return like(bindExpr(*e.args[0], scope, ctx, clause), bindExpr(*e.args[1], scope, ctx, clause), e.negated);
        case Expr::IsNull: return isNull(bindExpr(*e.args[0], scope, ctx, clause), e.negated);
        case Expr::Between:
            return take(between(bindExpr(*e.args[0], scope, ctx, clause), bindExpr(*e.args[1], scope, ctx, clause),
                                bindExpr(*e.args[2], scope, ctx, clause), e.negated, where));
        case Expr::InList: {
            std::vector<Typed> items;
            for (size_t i = 1; i < e.args.size(); ++i) items.push_back(bindExpr(*e.args[i], scope, ctx, clause));
            return take(inList(bindExpr(*e.args[0], scope, ctx, clause), std::move(items), e.negated, where));
        }
        // The subquery sees the enclosing scope, so it may be correlated, and must yield one
        // column; the later Decimal or moment conversion overrides the Currency one when both
        // apply.
        case Expr::InQuery: {
            Typed value = bindExpr(*e.args[0], scope, ctx, clause);
            const Part p = subquery(*e.query, scope, where);
            QString left = collatedOf(value), list = p.sql;
            // Currency met by another number: both compared as numbers, not in ten-thousandths.
            if ((value.type == mdb::dbCurrency) != (p.columns[0].type == mdb::dbCurrency) && isNumeric(value.type) &&
                isNumeric(p.columns[0].type)) {
                left = numberOf(value);
                list = QStringLiteral("SELECT %1 FROM (%2) AS q_").arg(numberOf(plain(QStringLiteral("q_.c0"), p.columns[0].type)), p.sql);
            }
            // A Decimal or a moment met by another type: both in the form they compare in.
            const Typed column = plain(QStringLiteral("q_.c0"), p.columns[0].type);
            const Comparison comparison = comparisonOf({&value, &column});
            if ((comparison == Comparison::AsDecimal || comparison == Comparison::AsMoments) && value.type != column.type) {
                left = comparedForm(value, comparison);
                list = QStringLiteral("SELECT %1 FROM (%2) AS q_").arg(comparedForm(column, comparison), p.sql);
            }
            Typed out = value;
            out.sql = QStringLiteral("(%1 %2IN (%3))").arg(left, e.negated ? QStringLiteral("NOT ") : QString(), list);
            out.type = mdb::dbBoolean;
            out.predicate = true;
            return out;
        }
        case Expr::Exists: {
            const Part p = bindQuery(*e.query, &scope, false);
            Typed out;
            out.sql = QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), p.sql);
            out.type = mdb::dbBoolean;
            out.predicate = true;
            return out;
        }
        // ALL holds when no subquery row fails the test, so it holds on an empty subquery; any
        // other quantifier holds when some row passes.
        case Expr::Quantified: {
            Typed value = bindExpr(*e.args[0], scope, ctx, clause);
            const Part p = subquery(*e.query, scope, where);
            const Typed column = plain(QStringLiteral("q_.c0"), p.columns[0].type);
            const Typed test = take(binary(e.op, value, column, where));
            Typed out = value;
            out.sql = e.quantifier == u"ALL"
                          ? QStringLiteral("(NOT EXISTS (SELECT 1 FROM (%1) AS q_ WHERE NOT %2))").arg(p.sql, test.sql)
                          : QStringLiteral("(EXISTS (SELECT 1 FROM (%1) AS q_ WHERE %2))").arg(p.sql, test.sql);
            out.type = mdb::dbBoolean;
            out.predicate = true;
            return out;
        }
        case Expr::ScalarQuery: {
            const Part p = subquery(*e.query, scope, where);
            Typed out;
            out.sql = QStringLiteral("(%1)").arg(p.sql);
            out.type = p.columns[0].type;
            return out;
        }
        case Expr::Call: return bindCall(e, scope, ctx, clause);
        }
        throw Failure{syntaxInExpression(where)};
    }

    // Subqueries in expressions see the enclosing scope and never stream, and each must yield
    // exactly one column.
    Part subquery(const Query& q, Scope& scope, const QString& where) {
        Part p = bindQuery(q, &scope, false);
        if (p.columns.size() != 1)
            throw Failure{subqueryFields(where)};
        return p;
    }

    Typed bindCall(const Expr& e, Scope& scope, const Context& ctx, const QString& clause) {
        const QString where = span(e);
        // An aggregate takes exactly one argument and is refused where the context forbids it; the
        // message names the clause, or the position when there is none. Count(*) passes an empty
        // value with star set.
        if (isAggregateFunction(e.name)) {
            if (!ctx.aggregates) {
                const QString in = clause.isEmpty() ? QStringLiteral("この位置") : clause + QStringLiteral(" 句");
                throw Failure{aggregateNotAllowed(in, where)};
            }
            if (e.negated || e.args.size() != 1) throw Failure{syntaxInExpression(where)};
            const bool star = e.args[0]->kind == Expr::AllColumns;
            Typed arg = star ? Typed{} : bindExpr(*e.args[0], scope, Context{true, ctx.aliases}, clause);
            return take(aggregate(e.name, std::move(arg), star, where));
        }
        std::vector<Typed> args;
        for (const ExprPtr& a : e.args) args.push_back(bindExpr(*a, scope, ctx, clause));
        // function gives nothing for an unknown name; a known one may still fail on its arguments,
        // thrown through take.
        auto result = function(e.name, std::move(args), options_.now, where);
        if (!result) throw Failure{undefinedFunction(e.name)};
        return take(std::move(*result));
    }

    // Only a column of the current select counts as free; an outer column is a constant to this
    // select, so grouping checks ignore it.
    Typed column(const SourceColumn& c, bool local) {
        Typed t;
        t.sql = c.sql;
        t.type = c.type;
        if (local) t.free = {c.sql};
        return t;
    }

    // Every name that resolves to nothing becomes a parameter, bound as untyped NULL and listed
    // for run().
    Typed parameter(const QString& name) {
        addParameter(name);
        return plain(QStringLiteral("NULL"), kNullType);
    }

    // A qualified name is settled by the innermost source of that name: a missing column there
    // becomes a parameter rather than being looked for further out. An unqualified name found in
    // two sources of one scope is ambiguous; an inner scope wins over an outer.
    Typed resolveName(const Expr& e, Scope& scope, const Context& ctx, const QString& clause) {
        if (e.bang) return parameter(span(e));
        if (e.parts.size() == 2) {
            for (Scope* s = &scope; s; s = s->outer)
                for (const Source& src : s->sources)
                    if (same(src.name, e.parts[0])) {
                        for (const SourceColumn& c : src.columns)
                            if (same(c.name, e.parts[1])) return column(c, s == &scope);
                        return parameter(span(e));
                    }
            return parameter(span(e));
        }
        const QString& name = e.parts[0];
        for (Scope* s = &scope; s; s = s->outer) {
            const SourceColumn* found = nullptr;
            for (const Source& src : s->sources)
                for (const SourceColumn& c : src.columns)
                    if (same(c.name, name)) {
                        if (found) throw Failure{ambiguousField(name)};
                        found = &c;
                    }
            if (found) return column(*found, s == &scope);
            // Columns win over select-list aliases, and aliases are tried only in the select's own
            // scope. In "SELECT a+1 AS a", expanding a meets a again while item 0 is being bound,
            // skips it and makes a a parameter.
            if (s == &scope && ctx.aliases && s->select) {
                const auto& items = s->select->items;
                for (int i = 0; i < int(items.size()); ++i) {
                    if (items[i].star || !same(items[i].alias, name) || s->aliasesBeingBound.contains(i)) continue;
                    s->aliasesBeingBound.insert(i);
                    Typed t = bindExpr(*items[i].expr, *s, ctx, clause);
                    s->aliasesBeingBound.erase(i);
                    return t;
                }
            }
        }
        return parameter(name);
    }

    Catalog& catalog_;
    BindOptions options_;
    const QString* text_ = nullptr;
    QList<TableDef> tables_;
    QStringList ctes_;
    // Indexes of tables already given an m-table CTE.
    std::set<int> materialized_;
    QStringList parameters_;
    // Names of the stored queries being expanded, innermost last, for cycle and depth checks.
    QStringList queryStack_;
    int nextSource_ = 0;
    // Set when any WHERE or ON condition may fail while being evaluated.
    bool conditionsMayFail_ = false;
};

}  // namespace

// A fresh binder per call keeps one statement's tables, parameters and aliases out of the next.
Result<BoundStatement> bind(const Statement& statement, Catalog& catalog, const BindOptions& options) {
    try {
        Binder binder(catalog, options);
        return binder.run(statement);
    } catch (const Failure& f) {
        return f.error;
    }
}

}  // namespace tolvik::engine
