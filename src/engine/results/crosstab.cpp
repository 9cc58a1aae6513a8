// Running a crosstab: its headings found, its columns named, its rows pivoted.

#include "crosstab.h"

#include "common/day_count.h"
#include "common/error_catalog.h"
#include "common/number_text.h"
#include "engine/bind/emitter.h"
#include "engine/syntax/ast.h"

#include <algorithm>

namespace tolvik::engine {

namespace {

// Gives the source text an expression spans, from its begin offset up to its end; for example,
// begin 7 and end 12 give five characters.
QString textOf(const Statement& crosstab, const Expr& e) {
    return crosstab.text.mid(e.begin, e.end - e.begin);
}

// Walks the arguments depth first and stops at each aggregate call that has arguments, so an
// aggregate nested inside another's argument is not gathered on its own.
void collectAggregates(const Expr& e, std::vector<const Expr*>& found) {
    if (e.kind == Expr::Call && isAggregateFunction(e.name) && !e.args.empty()) {
        found.push_back(&e);
        return;
    }
    for (const auto& arg : e.args) collectAggregates(*arg, found);
}

// Every public function here checks this first: the statement must have a TRANSFORM and a query of
// exactly one part.
Result<void> checkIsCrosstab(const Statement& crosstab) {
    if (crosstab.transform && crosstab.query && crosstab.query->parts.size() == 1) return {};
    return notACrosstab(crosstab.text);
}

// The Jet SQL literal of a heading value, for the comparison that picks its rows.
Result<QString> literalOfHeading(const mdb::Value& heading) {
    // Each alternative becomes SQL that reads back as the same value: numbers with 17 significant
    // digits so a double survives the round trip, dates as CDate over their day count, and text in
    // double quotes with inner quotes doubled, so a"b becomes "a""b".
    return std::visit(
        [](const auto& v) -> Result<QString> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return QStringLiteral("Null");
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("True") : QStringLiteral("False");
            else if constexpr (std::is_same_v<T, Currency>)
                return QStringLiteral("CCur(") + currencyText(v) + QLatin1Char(')');
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                return QString::number(static_cast<double>(v), 'g', 17);
            else if constexpr (std::is_same_v<T, mdb::DateTime>)
                return QStringLiteral("CDate(") + QString::number(v.days, 'g', 17) + QLatin1Char(')');
            else if constexpr (std::is_same_v<T, QString>)
                return QLatin1Char('"') + QString(v).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                       QLatin1Char('"');
            else if constexpr (std::is_same_v<T, QByteArray>)
                return binaryHeading();
            else if constexpr (std::is_same_v<T, Decimal>) return decimalText(v);
            else if constexpr (std::is_same_v<T, ExtendedDateTime>)
                return QStringLiteral("CDate(") + QString::number(dayCountOf(v), 'g', 17) + QLatin1Char(')');
            else return QString::number(v);
        },
        heading);
}

// The column heading expression and its IN list. The list may also come as part of the
// expression, since "PIVOT x In (...)" reads as well as an In test on x.
const Expr& pivotOf(const Statement& crosstab) {
    const Expr& pivot = *crosstab.transform->pivot;
    // Only a non-negated In test is unwrapped, and only when no separate list was parsed; for
    // PIVOT x In (1, 2) the heading expression is x.
    if (crosstab.transform->pivotIn.empty() && pivot.kind == Expr::InList && !pivot.negated)
        return *pivot.args.front();
    return pivot;
}

std::vector<const Expr*> pivotListOf(const Statement& crosstab) {
    std::vector<const Expr*> list;
    for (const auto& item : crosstab.transform->pivotIn) list.push_back(item.get());
    const Expr& pivot = *crosstab.transform->pivot;
    // The addresses differ only when pivotOf unwrapped an In test; its arguments after the first
    // are then the list, so PIVOT x In (1, 2) lists 1 and 2.
    if (list.empty() && &pivotOf(crosstab) != &pivot)
        for (size_t i = 1; i < pivot.args.size(); ++i) list.push_back(pivot.args[i].get());
    return list;
}

}  // namespace

// Null becomes <>, True becomes -1 and False 0, and binary data becomes its hex digits.
QString crosstabColumnName(const mdb::Value& heading) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return QStringLiteral("<>");
            else if constexpr (std::is_same_v<T, bool>) return v ? QStringLiteral("-1") : QStringLiteral("0");
            else if constexpr (std::is_same_v<T, Currency>) return currencyText(v);
            else if constexpr (std::is_same_v<T, float>) return numberText(v, kSingleDigits);
            else if constexpr (std::is_same_v<T, double>) return numberText(v);
            else if constexpr (std::is_same_v<T, mdb::DateTime>) return dayCountText(v.days);
            else if constexpr (std::is_same_v<T, QString>) return v;
            else if constexpr (std::is_same_v<T, QByteArray>) return QString::fromLatin1(v.toHex());
            else if constexpr (std::is_same_v<T, Decimal>) return decimalText(v);
            else if constexpr (std::is_same_v<T, ExtendedDateTime>) return extendedDateTimeText(v);
            else return QString::number(v);
        },
        heading);
}

// An empty optional means no headings are listed, so they must be found by running
// columnHeadingsSelect; any listed item that is not a literal fails.
Result<std::optional<QList<mdb::Value>>> listedColumnHeadings(const Statement& crosstab) {
    if (auto is = checkIsCrosstab(crosstab); !is) return is.error();
    const std::vector<const Expr*> list = pivotListOf(crosstab);
    if (list.empty()) return std::optional<QList<mdb::Value>>();
    QList<mdb::Value> headings;
    for (const Expr* item : list) {
        if (item->kind != Expr::Literal)
            return pivotListNotConstant(textOf(crosstab, *item));
        headings << item->value;
    }
    return std::optional<QList<mdb::Value>>(headings);
}

// Grouping and ordering by the pivot returns each distinct heading once, in sorted order; without
// a FROM, only the pivot is selected.
Result<QString> columnHeadingsSelect(const Statement& crosstab) {
    if (auto is = checkIsCrosstab(crosstab); !is) return is.error();
    const Select& select = crosstab.query->parts.front();
    const QString pivot = textOf(crosstab, pivotOf(crosstab));
    QString sql = QStringLiteral("SELECT ") + pivot + QStringLiteral(" AS [Heading]");
    if (const int from = select.fromKeyword; from >= 0) {
        // Copies from the FROM keyword to the end of the WHERE condition, or to the end of the
        // last source when there is no WHERE, so the crosstab's GROUP BY is not carried over.
        const int sourcesEnd = select.where ? select.where->end : select.from.back()->end;
        sql += QLatin1Char(' ') + crosstab.text.mid(from, sourcesEnd - from);
    }
    sql += QStringLiteral(" GROUP BY ") + pivot + QStringLiteral(" ORDER BY ") + pivot;
    return sql;
}

// Rewrites the crosstab as a plain select: one column for each heading is appended to its select
// list, and the PIVOT clause is dropped.
Result<QString> crosstabSelect(const Statement& crosstab, const QList<mdb::Value>& headings) {
    if (auto is = checkIsCrosstab(crosstab); !is) return is.error();
    const Expr& value = *crosstab.transform->value;
    std::vector<const Expr*> aggregates;
    collectAggregates(value, aggregates);
    if (aggregates.empty())
        return transformNeedsAggregate(textOf(crosstab, value));

    // A result has at most 255 fields, as in the engine; more headings than that would make a
    // select no one can read.
    constexpr qsizetype kMostFields = 255;
    // The select's own items count toward the limit, so with 3 items, 253 headings give 256 fields
    // and fail.
    if (headings.size() + qsizetype(crosstab.query->parts.front().items.size()) > kMostFields)
        return tooManyHeadings(headings.size());

    const bool countsRows = std::any_of(aggregates.begin(), aggregates.end(), [](const Expr* e) {
        return e->name.compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0;
    });
    const QString pivot = textOf(crosstab, pivotOf(crosstab));
    QStringList columns;
    for (const mdb::Value& heading : headings) {
        auto headingLiteral = literalOfHeading(heading);
        if (!headingLiteral) return headingLiteral.error();
        // A Null heading is matched with Is Null, since comparing with = Null never holds.
        const QString condition = isNull(heading)
                                      ? QLatin1Char('(') + pivot + QStringLiteral(") Is Null")
                                      : QLatin1Char('(') + pivot + QStringLiteral(")=") + *headingLiteral;
        // Each aggregate of the value counts only the rows of this heading.
        QString column = textOf(crosstab, value);
        // Working from the last aggregate back keeps the offsets of the earlier ones valid,
        // because each replacement changes the length of the text after it. With heading 3,
        // Sum(Amount) becomes Sum(IIf((x)=3, Amount, Null)).
        for (auto it = aggregates.rbegin(); it != aggregates.rend(); ++it) {
            const Expr& argument = *(*it)->args.front();
            // Count(*) has no column to pass, so its matching rows are counted through the
            // constant 1.
            const QString argumentText = argument.kind == Expr::AllColumns
                                             ? QStringLiteral("1")
                                             : textOf(crosstab, argument);
            column.replace(argument.begin - value.begin, argument.end - argument.begin,
                           QStringLiteral("IIf(") + condition + QStringLiteral(", ") + argumentText +
                               QStringLiteral(", Null)"));
        }
        // A cell without rows is empty, also where the value counts.
        if (countsRows)
            column = QStringLiteral("IIf(Count(IIf(") + condition + QStringLiteral(", 1, Null))=0, Null, ") +
                     column + QLatin1Char(')');
        QString name = crosstabColumnName(heading);
        // A ] would end the bracketed name early, so it becomes ).
        name.replace(QLatin1Char(']'), QLatin1Char(')'));
        columns << column + QStringLiteral(" AS [") + name + QLatin1Char(']');
    }

    const Select& select = crosstab.query->parts.front();
    const int from = select.fromKeyword;
    const int end = crosstab.transform->pivotKeyword;
    // The head keeps the select list up to FROM, or up to PIVOT when there is no FROM.
    QString head = crosstab.text.mid(select.begin, (from >= 0 ? from : end) - select.begin).trimmed();
    if (!columns.isEmpty()) head += QStringLiteral(", ") + columns.join(QStringLiteral(", "));
    // The declared parameters stay declared.
    QString sql = crosstab.text.left(crosstab.transform->begin);
    sql += head;
    // The tail runs from FROM through any WHERE and GROUP BY and stops at PIVOT.
    if (from >= 0) sql += QLatin1Char(' ') + crosstab.text.mid(from, end - from).trimmed();
    return sql;
}

}  // namespace tolvik::engine
