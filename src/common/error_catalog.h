#pragma once

// Every numbered error the program reports: the numbers in one list, the messages in one file.

#include "common/result.h"

#include <QString>
#include <QStringList>

namespace tolvik {

// The numbers are the database engine's and the runtime's own, so that a user who looks one
// up finds what it means; each is used by the message functions below and nowhere inline.
enum ErrorNumber {
    kInvalidProcedureCall = 5,
    kOverflow = 6,
    kDivisionByZero = 11,
    kTypeMismatch = 13,
    kDeviceIoError = 57,
    kDiskFull = 61,
    kPermissionDenied = 70,
    kPathFileAccess = 75,
    kPathNotFound = 76,
    kObjectNotSet = 91,
    kUnexpected = 3000,
    kNoCurrentRecord = 3021,
    kFileNotFound = 3024,
    kBadPassword = 3031,
    kCommitWithoutBegin = 3034,
    kInvalidPath = 3044,
    kCannotOpenFile = 3051,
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
    kOdbcConnectionFailed = 3151,
    kTooManyFields = 3190,
    kInvalidOperation = 3219,
    kSubqueryFields = 3306,
    kUnionColumnCount = 3307,
    kUnrecognisedFormat = 3343,
    kQueryTooComplex = 3360,
    kDatabaseNotOpen = 3420,
    kCriteriaTypeMismatch = 3464,
};

// The longest statement the engine takes, in characters, as Access does: a longer one comes
// only from a mistake or an attack, and would cost memory out of all proportion to read.
inline constexpr qsizetype kMaxStatementLength = 64000;

// Opening and reading an Access file.
Error fileNotFound(const QString& path);
// A database protected by a password, opened without it or with another one.
Error wrongPassword();
// A database encrypted by a means a password does not open; `means` says which.
Error encryptedOtherwise(const QString& means);
Error invalidPath(const QString& path);
Error odbcConnectionFailed(const QString& source);
Error cannotOpenFile(const QString& path);
Error noSuchObject(const QString& name);
Error unrecognisedFormat(const QString& path);
// The same number for a table whose pages or values cannot be read: the file needs a repair.
Error damagedTable(const QString& path, const QString& table);
Error unreadableCatalog(const QString& table);
// A stored query whose catalog rows say what no version of Access writes.
Error unreadableQueryKind(int code);
Error unreadableJoinType(int joinType);
Error conflictingJoinTypes(const QString& left, const QString& right);
// An error met while rebuilding the stored query `name`, with the query's name before it.
Error inStoredQuery(const QString& name, const Error& error);

// Reading a statement. Every message names the part of the statement that is at fault.
Error syntaxInExpression(const QString& expression);
Error unclosedInExpression(const QString& expression, const QString& what);
Error badDateLiteral(const QString& literal);
Error badNameBrackets(const QString& name);
Error numberTooLarge(const QString& number);
Error syntaxInFrom(const QString& detail);
Error syntaxInJoin(const QString& detail);
Error syntaxInOrderBy(const QString& detail);
Error syntaxInSelect(const QString& detail);
Error charactersAfterEnd(const QString& rest);
Error notStartingWithSelect(const QString& statement);
Error notASelectStatement(const QString& keyword);
Error tooComplex();
Error statementTooLong(qsizetype length);

// Binding a statement to the database's tables and queries.
Error tooFewParameters(const QStringList& names);
Error noSuchTable(const QString& name);
Error noInputTables();
Error ambiguousField(const QString& name);
Error undefinedFunction(const QString& name);
Error wrongArgumentCount(const QString& function, const QString& expression);
Error notPartOfAggregate(const QString& expression);
Error aggregateNotAllowed(const QString& clause, const QString& expression);
Error nestedAggregate(const QString& expression);
Error subqueryFields(const QString& expression);
Error criteriaTypeMismatch(const QString& expression);
Error notASelectQuery(const QString& name);
Error queryCycle(const QString& name);
Error unionColumnCount(int left, int right);

// Crosstab queries.
Error crosstabNeedsRewrite();
Error storedCrosstabNotRunnable(const QString& name);
Error notACrosstab(const QString& statement);
Error binaryHeading();
Error pivotListNotConstant(const QString& item);
Error transformNeedsAggregate(const QString& value);
Error tooManyHeadings(qsizetype count);

// Running a statement.
Error overflow();
Error divisionByZero();
Error typeMismatch(const QString& what);
Error invalidProcedureCall(const QString& what);
Error cancelled();
Error engineNotStarted();
Error severalStatements();
Error queryFailed(const QString& reason);
// A number with no text (an infinity or NaN) met where a value is written: no table holds one
// and the engine reports every overflow, so it can only be the program's own fault.
Error numberWithoutText(const QString& field);
Error sqliteFailure(const QString& message);
Error spoolNotCreated(const QString& reason);
Error spoolNotWritten(const QString& reason);
Error spoolNotRead();
Error spoolDamaged();
Error noCurrentRecord();

// The program's connection to its database.
Error objectNotSet();
Error commitWithoutBegin();
Error databaseNotOpen();

// Writing a file: the system's error code `code` met at `where`.
Error fileWriteError(int code, const QString& where);
// An output path that names a file the program reads (`what`: "データベース", ...).
Error outputIsInput(const QString& what, const QString& path);
// A path that names a pipe, a device or a folder where a file was expected.
Error notARegularFile(const QString& path);
// A text file far larger than any the program writes.
Error fileTooLarge(const QString& path, qint64 limit);

}  // namespace tolvik
