// Writing a set-up's select items, conditions, grouping and sort keys as SQL.

#include "build_sql.h"

#include "query/date_param.h"
#include "query/output_item.h"

#include "common/blanks.h"
#include "engine/values/jet_names.h"

namespace tolvik::query {

namespace {

// A name in brackets when the engine cannot read it bare ("Order Details", 受注 明細, a
// reserved word); any other name exactly as it is, so that statements that ran before stay
// the same. Blanks around the name stay outside the brackets.
QString nameInSql(QStringView name) {
    const QStringView core = trimBlanks(name);
    if (core.isEmpty()) return name.toString();
    const qsizetype begin = core.data() - name.data();
    return name.first(begin).toString() + engine::sqlName(core.toString()) + name.sliced(begin + core.size()).toString();
}

void appendSelectItem(QString& sql, const OutputItem& item) {
    if (!item.extended) {
        sql += nameInSql(trimBlanks(item.text));
        return;
    }
    // A function word none of the five (hand-edited files only) is written as it stands, so
    // that the engine names the unknown function instead of the item silently changing.
    sql += item.aggregate ? sqlFunction(*item.aggregate) : item.functionWord;
    sql += u'(';
    sql += nameInSql(item.field);
    sql += QStringLiteral(") AS ");
    sql += nameInSql(item.alias);
}

// The NULL test looks at the key exactly as typed: " NULL" is compared with "=".
bool isNullKey(const QString& key) {
    return key.toUpper() == QStringLiteral("NULL");
}

void appendCondition(QString& sql, const ConditionRow& row, const Clock& clock) {
    sql += nameInSql(trimBlanks(row.field));
    const QString key1 = expandDateParam(row.key1, clock);
    switch (row.pattern) {
    case Pattern::Equal:
        sql += isNullKey(key1) ? QStringLiteral(" IS ") : QStringLiteral(" = ");
        break;
    case Pattern::NotEqual:
        sql += isNullKey(key1) ? QStringLiteral(" IS NOT ") : QStringLiteral(" <> ");
        break;
    case Pattern::Greater:
        sql += QStringLiteral(" > ");
        break;
    case Pattern::GreaterEqual:
        sql += QStringLiteral(" >= ");
        break;
    case Pattern::Less:
        sql += QStringLiteral(" < ");
        break;
    case Pattern::LessEqual:
        sql += QStringLiteral(" <= ");
        break;
    case Pattern::Range:
        sql += QStringLiteral(" BETWEEN ");
        sql += key1;
        sql += QStringLiteral(" AND ");
        sql += expandDateParam(row.key2, clock);
        return;
    case Pattern::Like:
        sql += QStringLiteral(" LIKE ");
        break;
    }
    sql += key1;
}

}  // namespace

QString buildSql(const QuerySetup& setup, const Clock& systemClock) {
    // One day for the whole statement, even when it is built across midnight.
    const FixedClock clock(systemClock.today());
    QString sql = QStringLiteral("SELECT ");
    bool anyExtended = false;
    for (qsizetype i = 0; i < setup.outputs.size(); ++i) {
        const OutputItem item = parseOutputItem(setup.outputs[i].text);
        anyExtended = anyExtended || item.extended;
        appendSelectItem(sql, item);
        sql += i + 1 < setup.outputs.size() ? u',' : u' ';
    }

    sql += QStringLiteral(" FROM ");
    sql += nameInSql(setup.tableName);

    bool firstCondition = true;
    for (int i = 0; i < kConditionRows; ++i) {
        const ConditionRow& row = setup.conditions[i];
        if (!row.set) continue;
        if (firstCondition) {
            sql += QStringLiteral(" WHERE ");
            firstCondition = false;
        } else {
            // The And/Or shown beside the row above joins this condition, even when that row
            // itself is not set.
            const Connector above = setup.conditions[i - 1].connector;
            sql += above == Connector::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        }
        appendCondition(sql, row, clock);
    }

    if (anyExtended) {
        bool firstGroup = true;
        for (const OutputLine& line : setup.outputs) {
            if (isExtendedItem(line.text)) continue;
            sql += firstGroup ? QStringLiteral(" GROUP BY ") : QStringLiteral(",");
            firstGroup = false;
            sql += nameInSql(trimBlanks(line.text));
        }
    }

    bool firstSort = true;
    for (const SortRow& row : setup.sorts) {
        if (!row.set) continue;
        if (firstSort) {
            sql += QStringLiteral(" ORDER BY ");
            firstSort = false;
        }
        sql += nameInSql(trimBlanks(row.field));
        sql += row.order == SortOrder::Ascending ? QStringLiteral(" ASC,") : QStringLiteral(" DESC,");
    }

    // Drops the separator after the last sort key; with no sort key it takes the last ","
    // of whatever ends the statement, a key included, as users of the program have seen.
    if (sql.endsWith(u',')) sql.chop(1);
    return sql;
}

QString buildValueListSql(const QString& field, const QString& table) {
    const QString name = nameInSql(field);
    return QStringLiteral("SELECT ") + name + QStringLiteral(" FROM ") + nameInSql(table) + QStringLiteral(" GROUP BY ") + name;
}

}  // namespace tolvik::query
