#pragma once

// A stored query's definition as the program sees it: its kind, Jet SQL and parameters.

#include <QList>
#include <QString>

namespace tolvik::engine {

// The kinds of stored query the query catalog knows.
enum class QueryKind { Select, Union, Crosstab, MakeTable, Append, Update, Delete, DataDefinition, PassThrough };

// Only these kinds give rows; selecting from any other is refused as "not a select query".
inline bool returnsRows(QueryKind kind) {
    return kind == QueryKind::Select || kind == QueryKind::Union || kind == QueryKind::Crosstab;
}

// A parameter the query declares: its name as the catalog stores it (for example
// "Forms!Orders!OrderID") and the type code of its declared type (0 for an untyped Value).
struct QueryParameter {
    QString name;
    int typeCode = 0;
};

// A stored query with its Jet SQL rebuilt from the query catalog the way Access shows it in
// SQL view: lines joined by CR LF, a PARAMETERS clause first when parameters are declared, the
// statement ending in ";" and a line break. Data-definition and pass-through queries carry their
// text exactly as stored. Expressions are kept as stored, so "[Forms]![Orders]![OrderID]"
// stays as it is.
struct StoredQuery {
    QString name;
    QueryKind kind = QueryKind::Select;
    QString sql;
    QList<QueryParameter> parameters;
};

}  // namespace tolvik::engine
