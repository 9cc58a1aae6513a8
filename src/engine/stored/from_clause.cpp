// Nesting the FROM items of a stored query as Access nests them.

#include "from_clause.h"

#include "common/error_catalog.h"
#include "engine/values/jet_names.h"

#include <algorithm>
#include <memory>

namespace tolvik::engine {

namespace {

// A table or sub-select, or a join of two such sources.
struct Source {
    QString text;          // an input as written in FROM; empty for a join
    QStringList names;     // the names (aliases first) the source answers to
    std::unique_ptr<Source> left;
    std::unique_ptr<Source> right;
    int joinType = 0;
    QStringList conditions;  // newest first, as Access lists added conditions

    bool answersTo(const QString& name) const {
        return names.contains(name, Qt::CaseInsensitive);
    }
};

using SourcePtr = std::unique_ptr<Source>;

bool isSubSelect(const QString& text) {
    const QString start = text.trimmed().left(7).toUpper();
    return start == QLatin1String("SELECT ") || start == QLatin1String("SELECT\r") ||
           start == QLatin1String("SELECT\n");
}

QString inputText(const QueryCatalogRow& row) {
    QString text;
    if (isSubSelect(row.name1)) {
        QString select = row.name1.trimmed();
        if (select.endsWith(QLatin1Char(';'))) select.chop(1);
        text = QLatin1Char('(') + select + QLatin1Char(')');
    } else {
        // The row's expression names the input's database. Access's older form of a sub-select,
        // [SELECT ...]. AS x, is read by the engine as such a name with no table after it, and
        // is kept that way: the expression holds the sub-select, the name is empty.
        if (!row.expression.isEmpty()) text = sqlName(row.expression) + QLatin1Char('.');
        if (!row.name1.isEmpty() || row.expression.isEmpty()) text += sqlName(row.name1);
    }
    if (!row.name2.isEmpty()) text += QLatin1String(" AS ") + sqlName(row.name2);
    return text;
}

SourcePtr inputSource(const QueryCatalogRow& row) {
    auto source = std::make_unique<Source>();
    source->text = inputText(row);
    source->names = {row.name2.isEmpty() ? row.name1 : row.name2};
    return source;
}

SourcePtr namedSource(const QString& name) {
    auto source = std::make_unique<Source>();
    source->text = sqlName(name);
    source->names = {name};
    return source;
}

Result<QString> joinWord(int joinType) {
    switch (joinType) {
    case 1: return QStringLiteral(" INNER JOIN ");
    case 2: return QStringLiteral(" LEFT JOIN ");
    case 3: return QStringLiteral(" RIGHT JOIN ");
    }
    return unreadableJoinType(joinType);
}

void render(const Source& source, bool nested, QString& out) {
    if (!source.left) {
        out += source.text;
        return;
    }
    if (nested) out += QLatin1Char('(');
    render(*source.left, true, out);
    out += *joinWord(source.joinType);
    render(*source.right, true, out);
    out += QLatin1String(" ON ");
    if (source.conditions.size() == 1) {
        out += source.conditions.front();
    } else {
        QStringList parenthesised;
        for (const QString& condition : source.conditions)
            parenthesised << QLatin1Char('(') + condition + QLatin1Char(')');
        out += parenthesised.join(QLatin1String(" AND "));
    }
    if (nested) out += QLatin1Char(')');
}

}  // namespace

Result<QStringList> fromClauseItems(const QList<QueryCatalogRow>& inputs,
                                    const QList<QueryCatalogRow>& joins) {
    std::vector<SourcePtr> items;
    for (const QueryCatalogRow& row : inputs) items.push_back(inputSource(row));

    for (const QueryCatalogRow& join : joins) {
        const int joinType = join.flag.value_or(0);
        if (const auto word = joinWord(joinType); !word) return word.error();

        auto leftAt = std::find_if(items.begin(), items.end(),
                                   [&](const SourcePtr& s) { return s->answersTo(join.name1); });
        auto rightAt = std::find_if(items.begin(), items.end(),
                                    [&](const SourcePtr& s) { return s->answersTo(join.name2); });
        if (leftAt != items.end() && leftAt == rightAt) {
            Source& existing = **leftAt;
            if (existing.joinType != joinType)
                return conflictingJoinTypes(join.name1, join.name2);
            existing.conditions.prepend(join.expression);
            continue;
        }

        auto joined = std::make_unique<Source>();
        joined->joinType = joinType;
        joined->conditions = {join.expression};
        joined->left = leftAt != items.end() ? std::move(*leftAt) : namedSource(join.name1);
        joined->right = rightAt != items.end() ? std::move(*rightAt) : namedSource(join.name2);
        joined->names = joined->left->names + joined->right->names;
        std::erase_if(items, [](const SourcePtr& s) { return !s; });
        items.push_back(std::move(joined));
    }

    QStringList texts;
    for (const SourcePtr& item : items) {
        QString text;
        render(*item, false, text);
        texts << text;
    }
    return texts;
}

}  // namespace tolvik::engine
