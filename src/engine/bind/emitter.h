#pragma once

// Writes bound Jet SQL expressions as SQLite SQL: typed expressions and the functions they call.

#include "common/result.h"
#include "mdb/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tolvik::engine {

// The type of the Null literal and of parameters: it takes the type of whatever it meets.
inline constexpr mdb::TypeCode kNullType = 0;

// The name under which the engine's text comparison is registered in SQLite.
inline constexpr const char* kCollation = "JET";
// The SQL followed by COLLATE and that name.
QString withCollation(QStringView sql);
// The key text of the SQL sorts by under the engine's text order: made once per row, so that
// a sort compares bytes instead of asking the collation at every comparison.
QString sortKeyOf(QStringView sql);

bool isText(mdb::TypeCode type);
bool isNumeric(mdb::TypeCode type);
// Large Number, Decimal and Date/Time Extended: numbers and dates beyond the classic types,
// each carried in SQLite in a form of its own (see valueOf).
bool isExtendedNumeric(mdb::TypeCode type);
QString sqlTypeName(mdb::TypeCode type);

// A bare aggregate over one argument in a form the engine can also compute outside SQLite
// (see HashGrouping).
struct AggregateCall {
    enum Kind { CountAll, Count, Sum, SumCurrency, SumDate, SumDecimal, Avg, AvgDecimal, Max, Min, First, Last };
    Kind kind = CountAll;
    QString argument;        // SQLite text of the value aggregated; empty for Count(*)
    bool collated = false;   // text compared in the engine's text order
};

// A bound expression: its SQLite text and the engine's type of its value. A predicate is
// SQLite truth (1/0/Null) that still has to become the engine's -1/0 when used as a value.
struct Typed {
    QString sql;
    mdb::TypeCode type = kNullType;
    bool predicate = false;
    bool aggregate = false;  // holds an aggregate function
    QStringList free;         // columns used outside any aggregate, for the grouping check
    std::optional<AggregateCall> call;  // on a bare aggregate only; lost when it is part of more
    // A number literal that the Currency type holds exactly, so that comparing it with
    // Currency needs no rounding; the same for Decimal.
    std::optional<Currency> exactCurrency;
    std::optional<Decimal> exactDecimal;
};

// Whether SQL the emitter wrote can fail while it runs: it calls a function, and every one of
// the engine's but Like can fail on some value. SQLite's own operators never fail.
bool mayFail(QStringView sql);

// A value of a known type with nothing more to it: a column, a parameter.
Typed plain(QString sql, mdb::TypeCode type);

// The forms a bound expression is written in, by where it stands. Currency is carried in
// SQLite as its whole number of ten-thousandths, Decimal as a blob whose bytes order as the
// numbers do, Date/Time Extended as its ticks of 100 ns and Large Number as an integer, so that
// they stay exact; Currency, Decimal and Date/Time Extended become doubles only where arithmetic
// or a function reads them as numbers.
QString valueOf(const Typed& e);      // a value: Yes/No as -1/0
QString truthOf(const Typed& e);      // a condition
QString textOf(const Typed& e);       // converted to text as the engine converts
QString collatedOf(const Typed& e);   // a value that sorts and groups as the engine's text does
QString sortedOf(const Typed& e);     // what ORDER BY sorts a value by: text by its sort key
QString numberOf(const Typed& e);     // a number as arithmetic reads it: text converted, Currency as a double
QString currencyOf(const Typed& e);   // a Currency amount in ten-thousandths
QString decimalOf(const Typed& e);    // a Decimal's key
QString momentOf(const Typed& e);     // a Date/Time Extended's ticks

// How operands compared with each other are read: as they are, in ten-thousandths when one is
// Currency and all can be, as Decimals when one is a Decimal (or a Large Number meets Currency
// or a literal that is no Long), as moments when one is a Date/Time Extended.
enum class Comparison { AsValues, AsCurrency, AsDecimal, AsMoments };
Comparison comparisonOf(const std::vector<const Typed*>& operands);
QString comparedForm(const Typed& e, Comparison comparison);

// `text` is the literal as written, for a number that Currency holds exactly.
Typed literal(const mdb::Value& value, QStringView text = {});

// Operators and built-in functions of Jet SQL over bound operands. `where` is the text of the
// expression, for messages.
Result<Typed> unary(const QString& op, Typed operand, const QString& where);
Result<Typed> binary(const QString& op, Typed left, Typed right, const QString& where);
Typed like(Typed value, Typed pattern, bool negated);
Result<Typed> between(Typed value, Typed low, Typed high, bool negated, const QString& where);
Result<Typed> inList(Typed value, std::vector<Typed> items, bool negated, const QString& where);
Typed isNull(Typed value, bool negated);

bool isAggregateFunction(const QString& name);
// An aggregate over its (already bound) argument; star is Count(*).
Result<Typed> aggregate(const QString& name, Typed argument, bool star, const QString& where);
// Nothing when the engine has no function of that name.
std::optional<Result<Typed>> function(const QString& name, std::vector<Typed> args, double now, const QString& where);

// Several branches of one value (IIf, Nz, Switch, a union column): the common type.
mdb::TypeCode commonType(const std::vector<mdb::TypeCode>& types);
// A value converted so that it has the common type's form in SQLite.
QString convertedTo(const Typed& e, mdb::TypeCode type);

}  // namespace tolvik::engine
