// The engine's messages for errors in a statement.

#include "sql_errors.h"

#include <QStringList>

namespace tolvik::db::jet {

namespace {

// Long fragments are shortened so that a message box stays readable.
QString shown(const QString& text) {
    constexpr int kMaxShown = 200;
    // simplified() trims both ends and turns each run of whitespace, line breaks included, into
    // one space, so a statement spread over many lines is quoted as one line. A 250-character
    // fragment then comes back as its first 200 characters plus three dots, 203 in all.
    const QString simplified = text.simplified();
    return simplified.size() <= kMaxShown ? simplified : simplified.left(kMaxShown) + QStringLiteral("...");
}

}  // namespace

// Pairs a number with the text the user reads; every helper below builds its Error through here.
Error error(int number, const QString& message) { return Error{number, message}; }

Error syntaxInExpression(const QString& expression) {
    // Each fragment taken from the statement goes through shown() before it fills %1, so a very
    // long expression cannot swell the message.
    return error(kSyntaxInExpression, QStringLiteral("クエリ式 '%1' の構文エラー: 演算子がありません。").arg(shown(expression)));
}

Error syntaxInFrom(const QString& detail) {
    return error(kSyntaxInFrom, QStringLiteral("FROM 句の構文エラーです。(%1)").arg(shown(detail)));
}

Error syntaxInJoin(const QString& detail) {
    return error(kSyntaxInJoin, QStringLiteral("JOIN 操作の構文エラーです。(%1)").arg(shown(detail)));
}

Error syntaxInOrderBy(const QString& detail) {
    return error(kSyntaxInOrderBy, QStringLiteral("ORDER BY 句の構文エラーです。(%1)").arg(shown(detail)));
}

Error syntaxInSelect(const QString& detail) {
    return error(kSyntaxInSelect,
                 QStringLiteral("SELECT ステートメントには、予約語、スペルが誤っている引数名、または区切り記号が含まれています。(%1)")
                     .arg(shown(detail)));
}

Error charactersAfterEnd(const QString& rest) {
    return error(kCharactersAfterEnd,
                 QStringLiteral("SQL ステートメントの後に文字が見つかりました: '%1'").arg(shown(rest)));
}

Error notASelectStatement(const QString& keyword) {
    // Shares kInvalidOperation with notASelectQuery: this one is for a statement whose own keyword
    // is not SELECT, the other for a named query that is not a select query.
    return error(kInvalidOperation,
                 QStringLiteral("操作が無効です。読み取り専用のため、SELECT 以外のステートメント (%1) は実行できません。")
                     .arg(shown(keyword)));
}

// Overflow and cancelled quote nothing from the statement, so they skip shown().
Error overflow() { return error(kOverflow, QStringLiteral("オーバーフローしました。")); }

Error tooComplex() {
    return error(kTooComplex, QStringLiteral("この式は入れ子が深すぎるため、評価できません。"));
}

Error statementTooLong(qsizetype length) {
    // The chained arg() calls fill %1 with the length and %2 with the limit, e.g. 70000 and 64000.
    return error(kQueryTooComplex, QStringLiteral("クエリが複雑すぎます。SQL ステートメントが長すぎます（%1 文字。%2 文字まで）。")
                                       .arg(length)
                                       .arg(kMaxStatementLength));
}

Error cancelled() { return error(kCancelled, QStringLiteral("操作はユーザーによって取り消されました。")); }

Error tooFewParameters(const QStringList& names) {
    // The count goes in first, then the names joined by comma and space. Only the joined list
    // passes through shown(), so the count stays exact even when the list is cut.
    return error(kTooFewParameters, QStringLiteral("パラメーターが少なすぎます。%1 を指定してください。(不明な名前: %2)")
                                        .arg(names.size())
                                        .arg(shown(names.join(QStringLiteral(", ")))));
}

Error noSuchTable(const QString& name) {
    return error(kNoSuchTable, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりません。名前が存在していて、正しく入力されていることを確認してください。")
                                   .arg(shown(name)));
}

Error ambiguousField(const QString& name) {
    return error(kAmbiguousField, QStringLiteral("指定されたフィールド '%1' は、SQL ステートメントの FROM 句にある複数のテーブルを参照しています。")
                                      .arg(shown(name)));
}

Error undefinedFunction(const QString& name) {
    return error(kUndefinedFunction, QStringLiteral("式に未定義関数 '%1' があります。").arg(shown(name)));
}

Error notPartOfAggregate(const QString& expression) {
    return error(kNotPartOfAggregate,
                 QStringLiteral("集計関数の一部として指定された式 '%1' を含んでいないクエリを実行しようとしました。").arg(shown(expression)));
}

Error criteriaTypeMismatch(const QString& expression) {
    return error(kCriteriaTypeMismatch, QStringLiteral("抽出条件でデータ型が一致しません: '%1'").arg(shown(expression)));
}

Error notASelectQuery(const QString& name) {
    return error(kInvalidOperation, QStringLiteral("操作が無効です。クエリ '%1' は選択クエリではないため、読み取れません。").arg(shown(name)));
}

Error queryCycle(const QString& name) {
    // Uses the same number as tooComplex, so a caller cannot tell a self-referring query from deep
    // nesting by number alone.
    return error(kTooComplex, QStringLiteral("クエリ '%1' が自分自身を参照しているため、実行できません。").arg(shown(name)));
}

Error unionColumnCount(int left, int right) {
    // Both column counts are plain integers, so they are inserted without shortening.
    return error(kUnionColumnCount,
                 QStringLiteral("ユニオン クエリで選択した 2 つのテーブルまたはクエリの列数が一致しません。(%1 列と %2 列)").arg(left).arg(right));
}

}  // namespace tolvik::db::jet
