// Rebuilding a stored query's SQL text from its rows of the query catalog.

#include "query_rebuilder.h"

#include "common/error_catalog.h"
#include "engine/stored/from_clause.h"
#include "engine/values/jet_names.h"

#include <QStringList>

#include <algorithm>

namespace tolvik::engine {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Bits of the SelectFlags row.
constexpr int kSelectStar = 0x01;
constexpr int kDistinct = 0x02;
constexpr int kOwnerAccess = 0x04;
constexpr int kDistinctRow = 0x08;
constexpr int kTop = 0x10;
constexpr int kPercent = 0x20;

// Roles of a crosstab's Column and GroupBy rows; a Column row of neither role is the value.
constexpr int kPivotRole = 1;
constexpr int kRowHeadingRole = 2;

// The Flag of an append query's Column rows when the rows are a VALUES list (0x8000 as stored
// in a 16-bit column).
constexpr int kAppendValues = -32768;

// The names under which a union query stores its two parts.
const QString kUnionPart1 = QStringLiteral("X7YZ_____1");
const QString kUnionPart2 = QStringLiteral("X7YZ_____2");

Result<QueryKind> kindOf(int code) {
    switch (code) {
    case 1: return QueryKind::Select;
    case 2: return QueryKind::MakeTable;
    case 3: return QueryKind::Append;
    case 4: return QueryKind::Update;
    case 5: return QueryKind::Delete;
    case 6: return QueryKind::Crosstab;
    case 7: return QueryKind::DataDefinition;
    case 8: return QueryKind::PassThrough;
    case 9: return QueryKind::Union;
    }
    return unreadableQueryKind(code);
}

QString parameterTypeName(int typeCode) {
    switch (typeCode) {
    case 1: return QStringLiteral("Bit");
    case 2: return QStringLiteral("Byte");
    case 3: return QStringLiteral("Short");
    case 4: return QStringLiteral("Long");
    case 5: return QStringLiteral("Currency");
    case 6: return QStringLiteral("IEEESingle");
    case 7: return QStringLiteral("IEEEDouble");
    case 8: return QStringLiteral("DateTime");
    case 9: return QStringLiteral("Binary");
    case 10: return QStringLiteral("Text ( 255 )");
    case 11: return QStringLiteral("LongBinary");
    case 12: return QStringLiteral("LongText");
    case 15: return QStringLiteral("Guid");
    case 16: return QStringLiteral("Decimal");
    }
    return QStringLiteral("Value");
}

// The rows of one query, by attribute, each group in its stored order.
class QueryRows {
public:
    // Sorts by attribute, then by the order bytes. Rows with no explicit order all hold an empty
    // QByteArray and compare equal, so the stable sort keeps their catalog order. Where some rows
    // of one attribute do carry order bytes, the byte arrays compare lexicographically, and an
    // empty one sorts before any non-empty one.
    explicit QueryRows(const QList<QueryCatalogRow>& rows) : rows_(rows) {
        // Rows carry an explicit order only in some files; where they do it ranks rows of one
        // attribute, and the catalog order stands otherwise.
        std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) {
            if (a.attribute != b.attribute) return a.attribute < b.attribute;
            return a.order < b.order;
        });
    }

    // Returns copies of the sorted rows of one attribute, or an empty list when there are none.
    QList<QueryCatalogRow> all(QueryAttribute attribute) const {
        QList<QueryCatalogRow> found;
        for (const QueryCatalogRow& row : rows_)
            if (row.is(attribute)) found << row;
        return found;
    }

    // When no row has the attribute, this returns a default row: attribute 0, empty strings and no
    // flag. Callers read an empty expression or a missing flag as "absent" rather than checking
    // whether the row was found.
    QueryCatalogRow first(QueryAttribute attribute) const {
        for (const QueryCatalogRow& row : rows_)
            if (row.is(attribute)) return row;
        return {};
    }

private:
    QList<QueryCatalogRow> rows_;
};

// Builds the text of one query from its rows.
class Rebuilder {
public:
    // rows_ is a reference, so the QueryRows must outlive the Rebuilder. A missing SelectFlags row
    // gives flags_ 0, which means no DISTINCT, TOP, star or owner access.
    explicit Rebuilder(const QueryRows& rows)
        : rows_(rows), kindRow_(rows.first(QueryAttribute::Kind)),
          flags_(rows.first(QueryAttribute::SelectFlags).flag.value_or(0)) {}

    // Data-definition and pass-through queries return the Kind row's expression untouched, with no
    // PARAMETERS line and no closing ";". Union goes straight to statement(), so it never gets the
    // WITH OWNERACCESS OPTION line that statementFromParts adds.
    Result<QString> text(QueryKind kind) const {
        switch (kind) {
        case QueryKind::DataDefinition:
        case QueryKind::PassThrough: return kindRow_.expression;
        case QueryKind::Union: return statement(unionLines());
        case QueryKind::Update: return statementFromParts(updateLines());
        case QueryKind::Append: return statementFromParts(appendLines());
        case QueryKind::Delete: return statementFromParts(deleteLines());
        case QueryKind::Crosstab: return statementFromParts(crosstabLines());
        case QueryKind::Select:
        case QueryKind::MakeTable: return statementFromParts(selectLines(kind));
        }
        return QString();
    }

private:
    // For example, lines {"SELECT a", "FROM T"} with no parameters become "SELECT a\r\nFROM
    // T;\r\n".
    QString statement(const QStringList& lines) const {
        return parametersLine() + lines.join(kLineBreak) + QLatin1Char(';') + kLineBreak;
    }

    // An error from building the lines passes through unchanged. Otherwise the owner-access bit
    // adds one extra last line before the ";".
    Result<QString> statementFromParts(const Result<QStringList>& lines) const {
        if (!lines) return lines.error();
        QStringList all = *lines;
        if (flags_ & kOwnerAccess) all << QStringLiteral("WITH OWNERACCESS OPTION");
        return statement(all);
    }

    // Declarations follow the sorted Parameter rows, and each one is the name followed by the type
    // word; type code 4, for example, reads "Long". The clause ends in ";" and CR LF, so the
    // statement itself starts on the next line.
    QString parametersLine() const {
        QStringList declared;
        for (const QueryCatalogRow& row : rows_.all(QueryAttribute::Parameter))
            declared << sqlParameterName(row.name1) + QLatin1Char(' ') +
                            parameterTypeName(row.flag.value_or(0));
        if (declared.isEmpty()) return QString();
        return QStringLiteral("PARAMETERS ") + declared.join(QLatin1String(", ")) +
               QLatin1Char(';') + kLineBreak;
    }

    // "SELECT DISTINCTROW TOP 10 PERCENT " and the like.
    QString selectHead(const QString& verb) const {
        // The head always ends in a space so the column list can follow directly. DISTINCT is
        // tested first, so when both bits are set only DISTINCT is written. The TOP count is
        // copied verbatim from the SelectFlags row's Name1.
        QString head = verb + QLatin1Char(' ');
        if (flags_ & kDistinct) head += QLatin1String("DISTINCT ");
        else if (flags_ & kDistinctRow) head += QLatin1String("DISTINCTROW ");
        if (flags_ & kTop) {
            head += QLatin1String("TOP ") + rows_.first(QueryAttribute::SelectFlags).name1 +
                    QLatin1Char(' ');
            if (flags_ & kPercent) head += QLatin1String("PERCENT ");
        }
        return head;
    }

    static QString columnText(const QueryCatalogRow& row) {
        // A column with no alias is written as its bare expression; otherwise the alias is quoted
        // through sqlName.
        if (row.name1.isEmpty()) return row.expression;
        return row.expression + QLatin1String(" AS ") + sqlName(row.name1);
    }

    QString columnList(const QList<QueryCatalogRow>& columns) const {
        QStringList texts;
        for (const QueryCatalogRow& row : columns) texts << columnText(row);
        // The star comes after every listed column, and a query with no Column rows gives just
        // "*".
        if (flags_ & kSelectStar) texts << QStringLiteral("*");
        return texts.join(QLatin1String(", "));
    }

    static QString inDatabase(const QString& path, const QString& type) {
        // Returns no IN clause only when both parts are empty. A type with an empty path still
        // gives " IN '' [type]".
        if (path.isEmpty() && type.isEmpty()) return QString();
        QString text = QLatin1String(" IN '") + path + QLatin1Char('\'');
        if (!type.isEmpty()) text += QLatin1String(" [") + type + QLatin1Char(']');
        return text;
    }

    // The Kind row carries the target: Name1 is the table, Name2 the database path and Expression
    // the database type.
    QString targetTable() const {
        return sqlName(kindRow_.name1) + inDatabase(kindRow_.name2, kindRow_.expression);
    }

    // Errors from nesting the joins, such as an unreadable join type or two join types on one pair
    // of inputs, reach every caller here.
    Result<QStringList> fromItems() const {
        return fromClauseItems(rows_.all(QueryAttribute::Input), rows_.all(QueryAttribute::Join));
    }

    // FROM, WHERE, GROUP BY, HAVING and ORDER BY lines; `groupRows` are the GROUP BY rows.
    Result<QStringList> clauseLines(const QList<QueryCatalogRow>& groupRows) const {
        // The FROM line is left out when there are no inputs. When there are items, the
        // SourceDatabase row's IN clause follows them.
        const auto items = fromItems();
        if (!items) return items.error();
        QStringList lines;
        if (!items->isEmpty()) {
            const QueryCatalogRow source = rows_.first(QueryAttribute::SourceDatabase);
            lines << QStringLiteral("FROM ") + items->join(QLatin1String(", ")) +
                         inDatabase(source.name1, source.expression);
        }
        // Only the first Where row and the first Having row are used; any later rows of those
        // attributes are ignored.
        appendConditionLine(lines, QStringLiteral("WHERE "), QueryAttribute::Where);
        appendListLine(lines, QStringLiteral("GROUP BY "), groupRows);
        appendConditionLine(lines, QStringLiteral("HAVING "), QueryAttribute::Having);
        appendOrderByLine(lines);
        return lines;
    }

    void appendConditionLine(QStringList& lines, const QString& keyword,
                             QueryAttribute attribute) const {
        const QueryCatalogRow row = rows_.first(attribute);
        if (!row.expression.isEmpty()) lines << keyword + row.expression;
    }

    // Only a Name1 of "D", in any case, writes DESC; any other Name1 leaves the ordering ascending
    // with no keyword.
    void appendOrderByLine(QStringList& lines) const {
        QStringList orderings;
        for (const QueryCatalogRow& row : rows_.all(QueryAttribute::OrderBy))
            orderings << (row.name1.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0
                              ? row.expression + QLatin1String(" DESC")
                              : row.expression);
        if (!orderings.isEmpty())
            lines << QStringLiteral("ORDER BY ") + orderings.join(QLatin1String(", "));
    }

    static void appendListLine(QStringList& lines, const QString& keyword,
                               const QList<QueryCatalogRow>& rows) {
        QStringList expressions;
        for (const QueryCatalogRow& row : rows) expressions << row.expression;
        if (!expressions.isEmpty()) lines << keyword + expressions.join(QLatin1String(", "));
    }

    // A make-table query puts INTO on the same line as the columns, after them, for example
    // "SELECT a, b INTO Target".
    Result<QStringList> selectLines(QueryKind kind) const {
        QString head = selectHead(QStringLiteral("SELECT")) +
                       columnList(rows_.all(QueryAttribute::Column));
        if (kind == QueryKind::MakeTable) head += QLatin1String(" INTO ") + targetTable();
        auto clauses = clauseLines(rows_.all(QueryAttribute::GroupBy));
        if (!clauses) return clauses.error();
        return QStringList{head} + *clauses;
    }

    // Each Column row goes to exactly one place by its role: pivot expressions go to the PIVOT
    // line written after every clause, row headings to the SELECT list, and everything else to
    // TRANSFORM. GroupBy rows with the pivot role are dropped, so the pivot does not appear in
    // GROUP BY.
    Result<QStringList> crosstabLines() const {
        QStringList values, pivots;
        QList<QueryCatalogRow> headings;
        for (const QueryCatalogRow& row : rows_.all(QueryAttribute::Column)) {
            const int role = row.flag.value_or(0);
            if (role == kPivotRole) pivots << row.expression;
            else if (role == kRowHeadingRole) headings << row;
            else values << columnText(row);
        }
        QList<QueryCatalogRow> groups;
        for (const QueryCatalogRow& row : rows_.all(QueryAttribute::GroupBy))
            if (row.flag.value_or(0) != kPivotRole) groups << row;
        auto clauses = clauseLines(groups);
        if (!clauses) return clauses.error();
        QStringList lines{QStringLiteral("TRANSFORM ") + values.join(QLatin1String(", ")),
                          selectHead(QStringLiteral("SELECT")) + columnList(headings)};
        lines += *clauses;
        lines << QStringLiteral("PIVOT ") + pivots.join(QLatin1String(", "));
        return lines;
    }

    // The target column list comes from the Column rows' Name2, skipping empty ones. A single row
    // flagged kAppendValues switches the whole query to a VALUES line, which skips the FROM, WHERE
    // and other clauses entirely.
    Result<QStringList> appendLines() const {
        const QList<QueryCatalogRow> columns = rows_.all(QueryAttribute::Column);
        QStringList targets;
        bool valuesList = false;
        for (const QueryCatalogRow& row : columns) {
            if (!row.name2.isEmpty()) targets << sqlName(row.name2);
            valuesList = valuesList || row.flag.value_or(0) == kAppendValues;
        }
        QString head = QStringLiteral("INSERT INTO ") + targetTable();
        if (!targets.isEmpty()) head += QLatin1String(" ( ") + targets.join(QLatin1String(", ")) +
                                        QLatin1String(" )");
        if (valuesList) {
            QStringList values;
            for (const QueryCatalogRow& row : columns) values << row.expression;
            return QStringList{head, QStringLiteral("VALUES (") +
                                         values.join(QLatin1String(", ")) + QLatin1Char(')')};
        }
        auto clauses = clauseLines(rows_.all(QueryAttribute::GroupBy));
        if (!clauses) return clauses.error();
        QStringList select;
        for (const QueryCatalogRow& row : columns) select << columnText(row);
        return QStringList{head, selectHead(QStringLiteral("SELECT")) +
                                     select.join(QLatin1String(", "))} +
               *clauses;
    }

    // The FROM items follow UPDATE directly, with no FROM keyword. SET targets use Name2 as
    // stored, without sqlName, and WHERE is the only clause added.
    Result<QStringList> updateLines() const {
        const auto items = fromItems();
        if (!items) return items.error();
        QStringList assignments;
        for (const QueryCatalogRow& row : rows_.all(QueryAttribute::Column))
            assignments << row.name2 + QLatin1String(" = ") + row.expression;
        QStringList lines{selectHead(QStringLiteral("UPDATE")) + items->join(QLatin1String(", ")) +
                          QLatin1String(" SET ") + assignments.join(QLatin1String(", "))};
        appendConditionLine(lines, QStringLiteral("WHERE "), QueryAttribute::Where);
        return lines;
    }

    // selectHead leaves a trailing space, which trimmed() removes when there are no columns.
    // "DELETE " becomes "DELETE", while a column such as T.* gives "DELETE T.*".
    Result<QStringList> deleteLines() const {
        auto clauses = clauseLines({});
        if (!clauses) return clauses.error();
        const QString head = selectHead(QStringLiteral("DELETE")) +
                             columnList(rows_.all(QueryAttribute::Column));
        return QStringList{head.trimmed()} + *clauses;
    }

    // The two parts are found by matching the Input rows' alias exactly against the stored part
    // names, and a missing part stays an empty string. The DISTINCT bit chooses UNION over UNION
    // ALL, and ORDER BY is the only clause added.
    QStringList unionLines() const {
        QString first, second;
        for (const QueryCatalogRow& row : rows_.all(QueryAttribute::Input)) {
            if (row.name2 == kUnionPart1) first = unionPart(row.expression);
            else if (row.name2 == kUnionPart2) second = unionPart(row.expression);
        }
        QStringList lines{first, ((flags_ & kDistinct) ? QStringLiteral("UNION ")
                                                        : QStringLiteral("UNION ALL ")) +
                                     second};
        appendOrderByLine(lines);
        return lines;
    }

    // A union part as stored, without the line breaks and ";" that may close it.
    static QString unionPart(QString text) {
        // Removes any mix of trailing whitespace and semicolons, so "SELECT a FROM T;\r\n" becomes
        // "SELECT a FROM T".
        while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char(';')))
            text.chop(1);
        return text;
    }

    const QueryRows& rows_;
    QueryCatalogRow kindRow_;
    int flags_;
};

}  // namespace

// Errors from reading the kind or building the text are wrapped by inStoredQuery, which is given
// the query's name.
Result<StoredQuery> rebuildStoredQuery(const QString& name, const QList<QueryCatalogRow>& rows) {
    const QueryRows grouped(rows);
    StoredQuery query;
    query.name = name;
    // A missing Kind row yields a default row with no flag, so the query keeps its default kind,
    // Select. A flag present but outside 1 to 9 fails in kindOf.
    if (const QueryCatalogRow kindRow = grouped.first(QueryAttribute::Kind); kindRow.flag) {
        auto kind = kindOf(*kindRow.flag);
        if (!kind) return inStoredQuery(name, kind.error());
        query.kind = *kind;
    }
    // Parameters keep the raw catalog name and type code, with 0 when the flag is missing. The
    // PARAMETERS clause renders these same rows separately.
    for (const QueryCatalogRow& row : grouped.all(QueryAttribute::Parameter))
        query.parameters << QueryParameter{row.name1, row.flag.value_or(0)};
    auto sql = Rebuilder(grouped).text(query.kind);
    if (!sql) return inStoredQuery(name, sql.error());
    query.sql = *sql;
    return query;
}

}  // namespace tolvik::engine
