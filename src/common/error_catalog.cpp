// The messages of every numbered error, in the words the user reads.

#include "error_catalog.h"

#include <cerrno>
#include <cstring>

namespace tolvik {

namespace {

// The most characters of user text that cut and shown keep.
constexpr qsizetype kMaxQuoted = 200;

// A long part of a statement is cut so that a message box stays readable.
QString cut(const QString& text) { return text.left(kMaxQuoted); }

// The same, with its runs of blanks and line breaks made one blank.
QString shown(const QString& text) {
    // Besides collapsing runs of blanks, simplified trims both ends. The "..." is added only when
    // text is dropped, so the result is at most 203 characters.
    const QString simplified = text.simplified();
    return simplified.size() <= kMaxQuoted ? simplified : simplified.left(kMaxQuoted) + QStringLiteral("...");
}

}  // namespace

// The path is inserted in full, neither cut nor simplified.
Error fileNotFound(const QString& path) {
    return {kFileNotFound, QStringLiteral("ファイル '%1' が見つかりません。").arg(path)};
}

// Shares kBadPassword with encryptedOtherwise, which also names the means of encryption.
Error wrongPassword() {
    return {kBadPassword,
            QStringLiteral("パスワードが無効です。このデータベースはパスワードで保護されています。"
                           "正しいパスワードを指定してください。")};
}

Error encryptedOtherwise(const QString& means) {
    return {kBadPassword,
            QStringLiteral("パスワードが無効です。このデータベースは%1で暗号化されているため、"
                           "開くことができません。")
                .arg(means)};
}

Error invalidPath(const QString& path) {
    return {kInvalidPath, QStringLiteral("'%1' は有効なパスではありません。").arg(path)};
}

Error odbcConnectionFailed(const QString& source) {
    return {kOdbcConnectionFailed, QStringLiteral("ODBC -- '%1' への接続が失敗しました。").arg(source)};
}

Error cannotOpenFile(const QString& path) {
    return {kCannotOpenFile,
            QStringLiteral("ファイル '%1' を開けません。ほかのユーザーが排他的に開いているか、"
                           "読み取る権限がありません。")
                .arg(path)};
}

// Shares kNoSuchTable with noSuchTable but inserts the name unshortened, with different wording.
Error noSuchObject(const QString& name) {
    return {kNoSuchTable,
            QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりません。"
                           "名前のつづりが正しいかどうか確認してください。")
                .arg(name)};
}

Error unrecognisedFormat(const QString& path) {
    return {kUnrecognisedFormat,
            QStringLiteral("データベースの形式 '%1' を認識できません。"
                           "ファイルが壊れているか、データベースではありません。")
                .arg(path)};
}

// A single arg call with two strings fills %1 and %2 in one pass, so a "%2" inside the path is not
// replaced again.
Error damagedTable(const QString& path, const QString& table) {
    return {kUnrecognisedFormat,
            QStringLiteral("データベースの形式 '%1' を認識できません。テーブル '%2' のデータが"
                           "壊れています。データベースを修復してください。")
                .arg(path, table)};
}

Error unreadableCatalog(const QString& table) {
    return {kUnrecognisedFormat, QStringLiteral("システム テーブル '%1' を読み取れません。").arg(table)};
}

// The code is written as a decimal integer.
Error unreadableQueryKind(int code) {
    return {kUnrecognisedFormat, QStringLiteral("クエリーの種類 %1 は読み取れません").arg(code)};
}

Error unreadableJoinType(int joinType) {
    return {kUnrecognisedFormat, QStringLiteral("クエリーの結合の種類 %1 は読み取れません").arg(joinType)};
}

Error conflictingJoinTypes(const QString& left, const QString& right) {
    return {kUnrecognisedFormat, QStringLiteral("クエリーの %1 と %2 の結合の種類が食い違っています").arg(left, right)};
}

// Keeps the inner error's number and puts the stored query's name and ": " before its message.
Error inStoredQuery(const QString& name, const Error& error) {
    return {error.number, name + QLatin1String(": ") + error.message};
}

// Uses shown, so the expression is collapsed onto one line; unclosedInExpression and
// badDateLiteral use cut, which keeps line breaks.
Error syntaxInExpression(const QString& expression) {
    return {kSyntaxInExpression, QStringLiteral("クエリ式 '%1' の構文エラー: 演算子がありません。").arg(shown(expression))};
}

Error unclosedInExpression(const QString& expression, const QString& what) {
    return {kSyntaxInExpression,
            QStringLiteral("クエリ式 '%1' の構文エラー: %2が閉じられていません。").arg(cut(expression), what)};
}

Error badDateLiteral(const QString& literal) {
    return {kSyntaxInExpression, QStringLiteral("クエリ式 '%1' の日付の構文エラーです。").arg(cut(literal))};
}

Error badNameBrackets(const QString& name) {
    return {kSyntaxInExpression, QStringLiteral("名前 '%1' のかっこの使い方が正しくありません。").arg(name)};
}

// Only the number's first 50 characters are quoted.
Error numberTooLarge(const QString& number) {
    return {kOverflow, QStringLiteral("数値 '%1' が大きすぎます (オーバーフロー)。").arg(number.left(50))};
}

// Like the other clause errors below, the detail is collapsed and cut to at most 200 characters
// plus "...".
Error syntaxInFrom(const QString& detail) {
    return {kSyntaxInFrom, QStringLiteral("FROM 句の構文エラーです。(%1)").arg(shown(detail))};
}

Error syntaxInJoin(const QString& detail) {
    return {kSyntaxInJoin, QStringLiteral("JOIN 操作の構文エラーです。(%1)").arg(shown(detail))};
}

Error syntaxInOrderBy(const QString& detail) {
    return {kSyntaxInOrderBy, QStringLiteral("ORDER BY 句の構文エラーです。(%1)").arg(shown(detail))};
}

Error syntaxInSelect(const QString& detail) {
    return {kSyntaxInSelect,
            QStringLiteral("SELECT ステートメントには、予約語、スペルが誤っている引数名、または区切り記号が含まれています。(%1)")
                .arg(shown(detail))};
}

Error charactersAfterEnd(const QString& rest) {
    return {kCharactersAfterEnd, QStringLiteral("SQL ステートメントの後に文字が見つかりました: '%1'").arg(shown(rest))};
}

Error notStartingWithSelect(const QString& statement) {
    return {kInvalidSqlStatement,
            QStringLiteral("SQL ステートメントが正しくありません。'SELECT' で始めてください: '%1'").arg(cut(statement))};
}

Error notASelectStatement(const QString& keyword) {
    return {kInvalidOperation,
            QStringLiteral("操作が無効です。読み取り専用のため、SELECT 以外のステートメント (%1) は実行できません。")
                .arg(shown(keyword))};
}

Error tooComplex() { return {kTooComplex, QStringLiteral("この式は入れ子が深すぎるため、評価できません。")}; }

// The chained arg calls fill the lowest marker first: %1 gets the length, then %2 gets
// kMaxStatementLength.
Error statementTooLong(qsizetype length) {
    return {kQueryTooComplex, QStringLiteral("クエリが複雑すぎます。SQL ステートメントが長すぎます（%1 文字。%2 文字まで）。")
                                  .arg(length)
                                  .arg(kMaxStatementLength)};
}

// %1 is the number of names; %2 is the names joined with ", " and shortened by shown.
Error tooFewParameters(const QStringList& names) {
    return {kTooFewParameters, QStringLiteral("パラメーターが少なすぎます。%1 を指定してください。(不明な名前: %2)")
                                   .arg(names.size())
                                   .arg(shown(names.join(QStringLiteral(", "))))};
}

Error noSuchTable(const QString& name) {
    return {kNoSuchTable, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりません。名前が存在していて、正しく入力されていることを確認してください。")
                              .arg(shown(name))};
}

Error noInputTables() {
    return {kNoInputTables, QStringLiteral("クエリの入力には、少なくとも 1 つのテーブルまたはクエリが必要です。(SELECT *)")};
}

Error ambiguousField(const QString& name) {
    return {kAmbiguousField, QStringLiteral("指定されたフィールド '%1' は、SQL ステートメントの FROM 句にある複数のテーブルを参照しています。")
                                 .arg(shown(name))};
}

Error undefinedFunction(const QString& name) {
    return {kUndefinedFunction, QStringLiteral("式に未定義関数 '%1' があります。").arg(shown(name))};
}

Error wrongArgumentCount(const QString& function, const QString& expression) {
    return {kSyntaxInExpression, QStringLiteral("式で使われている関数 '%1' の引数の数が正しくありません: '%2'")
                                     .arg(function, cut(expression))};
}

Error notPartOfAggregate(const QString& expression) {
    return {kNotPartOfAggregate,
            QStringLiteral("集計関数の一部として指定された式 '%1' を含んでいないクエリを実行しようとしました。").arg(shown(expression))};
}

// The clause is inserted as given; only the expression is cut.
Error aggregateNotAllowed(const QString& clause, const QString& expression) {
    return {kAggregateMisuse, QStringLiteral("%1に集計関数を使用することはできません: '%2'").arg(clause, cut(expression))};
}

Error nestedAggregate(const QString& expression) {
    return {kAggregateMisuse, QStringLiteral("集計関数の中に集計関数は使えません: '%1'").arg(cut(expression))};
}

Error subqueryFields(const QString& expression) {
    return {kSubqueryFields, QStringLiteral("EXISTS 予約語を使用せずに、複数のフィールドを返す可能性のあるサブクエリを記述しました: '%1'")
                                 .arg(cut(expression))};
}

Error criteriaTypeMismatch(const QString& expression) {
    return {kCriteriaTypeMismatch, QStringLiteral("抽出条件でデータ型が一致しません: '%1'").arg(shown(expression))};
}

Error notASelectQuery(const QString& name) {
    return {kInvalidOperation, QStringLiteral("操作が無効です。クエリ '%1' は選択クエリではないため、読み取れません。").arg(shown(name))};
}

Error queryCycle(const QString& name) {
    return {kTooComplex, QStringLiteral("クエリ '%1' が自分自身を参照しているため、実行できません。").arg(shown(name))};
}

// Both column counts are written as decimal integers, left first.
Error unionColumnCount(int left, int right) {
    return {kUnionColumnCount,
            QStringLiteral("ユニオン クエリで選択した 2 つのテーブルまたはクエリの列数が一致しません。(%1 列と %2 列)").arg(left).arg(right)};
}

Error crosstabNeedsRewrite() {
    return {kInvalidOperation, QStringLiteral("クロス集計クエリは、その行を返す選択クエリに書き換えてから実行します。")};
}

Error storedCrosstabNotRunnable(const QString& name) {
    return {kInvalidOperation, QStringLiteral("クロス集計クエリ '%1' はまだ実行できません。").arg(name)};
}

Error notACrosstab(const QString& statement) {
    return {kInvalidSqlStatement, QStringLiteral("クロス集計クエリーではありません: '%1'").arg(cut(statement))};
}

// Takes no arguments and uses kTypeMismatch, the same number as typeMismatch.
Error binaryHeading() { return {kTypeMismatch, QStringLiteral("バイナリ値はクロス集計の列見出しにできません。")}; }

Error pivotListNotConstant(const QString& item) {
    return {kSyntaxInExpression, QStringLiteral("PIVOT の IN リストには定数だけを書けます: '%1'").arg(item)};
}

Error transformNeedsAggregate(const QString& value) {
    return {kSyntaxInExpression, QStringLiteral("TRANSFORM の値には集計関数が必要です: '%1'").arg(value)};
}

// The count of column headings is inserted as given.
Error tooManyHeadings(qsizetype count) {
    return {kTooManyFields, QStringLiteral("定義されているフィールドが多すぎます。クロス集計の列見出しが %1 個あります。").arg(count)};
}

Error overflow() { return {kOverflow, QStringLiteral("オーバーフローしました。")}; }

Error divisionByZero() { return {kDivisionByZero, QStringLiteral("0 で除算しました。")}; }

Error typeMismatch(const QString& what) { return {kTypeMismatch, QStringLiteral("型が一致しません: %1").arg(what)}; }

Error invalidProcedureCall(const QString& what) {
    return {kInvalidProcedureCall, QStringLiteral("プロシージャの呼び出し、または引数が不正です: %1").arg(what)};
}

Error cancelled() { return {kCancelled, QStringLiteral("操作はユーザーによって取り消されました。")}; }

// This and the internal errors below all use kUnexpected, so only their messages tell them apart.
Error engineNotStarted() { return {kUnexpected, QStringLiteral("SQL エンジンを開始できませんでした。")}; }

Error severalStatements() { return {kUnexpected, QStringLiteral("内部エラー: 文が複数あります。")}; }

Error numberWithoutText(const QString& field) {
    return {kUnexpected, QStringLiteral("内部エラー: 列 '%1' の値が無限大または非数で、書き出せません。").arg(field)};
}

Error queryFailed(const QString& reason) {
    return {kUnexpected, QStringLiteral("クエリを実行できませんでした: %1").arg(reason)};
}

// The message is passed through unchanged, with no wording added.
Error sqliteFailure(const QString& message) { return {kUnexpected, message}; }

Error spoolNotCreated(const QString& reason) {
    return {kUnexpected, QStringLiteral("一時ファイルを作成できませんでした: %1").arg(reason)};
}

Error spoolNotWritten(const QString& reason) {
    return {kUnexpected, QStringLiteral("一時ファイルに書き込めませんでした: %1").arg(reason)};
}

Error spoolNotRead() { return {kUnexpected, QStringLiteral("一時ファイルを読めませんでした。")}; }

Error spoolDamaged() { return {kUnexpected, QStringLiteral("一時ファイルの内容が壊れています。")}; }

Error noCurrentRecord() { return {kNoCurrentRecord, QStringLiteral("カレント レコードがありません。")}; }

Error objectNotSet() {
    return {kObjectNotSet, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。")};
}

Error commitWithoutBegin() {
    return {kCommitWithoutBegin,
            QStringLiteral("BeginTrans を実行せずに CommitTrans または Rollback を実行しようとしました。")};
}

Error databaseNotOpen() { return {kDatabaseNotOpen, QStringLiteral("データベースが開かれていません。")}; }

// The system's text for code is decoded from the local 8-bit encoding. The code chooses both the
// number and the wording; any code not listed is a device I/O error, and where always follows the
// reason.
Error fileWriteError(int code, const QString& where) {
    const QString reason = QString::fromLocal8Bit(std::strerror(code));
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return {kDiskFull, QStringLiteral("ディスクの空き容量が不足しています。(%1) %2").arg(reason, where)};
    case EFBIG:
        return {kDiskFull, QStringLiteral("ファイルの大きさの上限に達しました。(%1) %2").arg(reason, where)};
    case EACCES:
    case EPERM:
    case EROFS:
    case EWOULDBLOCK:
        return {kPermissionDenied, QStringLiteral("書き込みできません。(%1) %2").arg(reason, where)};
    case ENOENT:
    case ENOTDIR:
        return {kPathNotFound, QStringLiteral("パスが見つかりません。(%1) %2").arg(reason, where)};
    default:
        return {kDeviceIoError, QStringLiteral("デバイス I/O エラーです。(%1) %2").arg(reason, where)};
    }
}

// Both %1 markers receive what, and %2 receives the path.
Error outputIsInput(const QString& what, const QString& path) {
    return {kPathFileAccess,
            QStringLiteral("出力ファイルが%1と同じファイルです。%1を上書きしないよう、別のファイルを指定してください: %2")
                .arg(what, path)};
}

Error notARegularFile(const QString& path) {
    return {kPathFileAccess, QStringLiteral("通常のファイルではありません（パイプ、デバイスまたはフォルダです）: %1").arg(path)};
}

// The byte limit is divided down to whole MiB, so a limit below 1 MiB is shown as 0.
Error fileTooLarge(const QString& path, qint64 limit) {
    return {kPathFileAccess,
            QStringLiteral("ファイルが大きすぎます（%1 MB まで）: %2").arg(limit / (1024 * 1024)).arg(path)};
}

}  // namespace tolvik
