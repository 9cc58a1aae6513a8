#pragma once

// The engine's error numbers and messages for what can go wrong with a statement.

#include "common/result.h"

#include <QString>

namespace tolvik::db::jet {

// The engine's error numbers for what can go wrong with a statement, and the messages the
// user reads. Every message names the part of the statement that is at fault.
enum ErrorNumber {
    kOverflow = 6,
    kDivisionByZero = 11,
    kTypeMismatch = 13,
    kCancelled = 3059,
    kTooFewParameters = 3061,
    kNoInputTables = 3067,
    kTooComplex = 3071,
    kSyntaxInExpression = 3075,
    kNoSuchTable = 3078,
    kAmbiguousField = 3079,
    kUndefinedFunction = 3085,
    kAggregateMisuse = 3096,
    kNotPartOfAggregate = 3122,
    kInvalidSqlStatement = 3129,
    kSyntaxInFrom = 3131,
    kSyntaxInJoin = 3135,
    kSyntaxInOrderBy = 3138,
    kSyntaxInSelect = 3141,
    kCharactersAfterEnd = 3142,
    kInvalidOperation = 3219,
    kSubqueryFields = 3306,
    kUnionColumnCount = 3307,
    kQueryTooComplex = 3360,
    kCriteriaTypeMismatch = 3464,
};

// The longest statement the engine takes, in characters, as Access does: a longer one comes
// only from a mistake or an attack, and would cost memory out of all proportion to read.
inline constexpr qsizetype kMaxStatementLength = 64000;

Error error(int number, const QString& message);

Error syntaxInExpression(const QString& expression);
Error syntaxInFrom(const QString& detail);
Error syntaxInJoin(const QString& detail);
Error syntaxInOrderBy(const QString& detail);
Error syntaxInSelect(const QString& detail);
Error charactersAfterEnd(const QString& rest);
Error notASelectStatement(const QString& keyword);
Error tooComplex();
Error statementTooLong(qsizetype length);
Error cancelled();
Error overflow();
Error tooFewParameters(const QStringList& names);
Error noSuchTable(const QString& name);
Error ambiguousField(const QString& name);
Error undefinedFunction(const QString& name);
Error notPartOfAggregate(const QString& expression);
Error criteriaTypeMismatch(const QString& expression);
Error notASelectQuery(const QString& name);
Error queryCycle(const QString& name);
Error unionColumnCount(int left, int right);

}  // namespace tolvik::db::jet
