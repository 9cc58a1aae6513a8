// The messages of the errors met opening and reading an Access file.

#include "file_errors.h"

namespace tolvik::db {

Error fileNotFound(const QString& path) {
    // Each message is the Japanese text the user is shown, with the path put in for %1.
    return {errFileNotFound, QStringLiteral("ファイル '%1' が見つかりません。").arg(path)};
}

// It takes no path, so one message covers both a missing password and other encryption.
Error encryptedDatabase() {
    return {errBadPassword,
            QStringLiteral("パスワードが無効です。このデータベースはパスワードで保護されているか"
                           "暗号化されているため、開くことができません。")};
}

Error invalidPath(const QString& path) {
    return {errInvalidPath, QStringLiteral("'%1' は有効なパスではありません。").arg(path)};
}

Error cannotOpenFile(const QString& path) {
    return {errCannotOpenFile,
            QStringLiteral("ファイル '%1' を開けません。ほかのユーザーが排他的に開いているか、"
                           "読み取る権限がありません。")
                .arg(path)};
}

// This reports 3078, and its message names the object as either a table or a query.
Error noSuchTable(const QString& name) {
    return {errNoSuchObject,
            QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりません。"
                           "名前のつづりが正しいかどうか確認してください。")
                .arg(name)};
}

Error unrecognisedFormat(const QString& path) {
    return {errUnrecognisedFormat,
            QStringLiteral("データベースの形式 '%1' を認識できません。"
                           "ファイルが壊れているか、データベースではありません。")
                .arg(path)};
}

// It shares 3343 with unrecognisedFormat and differs only in a message that also names the table.
Error damagedTable(const QString& path, const QString& table) {
    return {errUnrecognisedFormat,
            QStringLiteral("データベースの形式 '%1' を認識できません。テーブル '%2' のデータが"
                           "壊れています。データベースを修復してください。")
                .arg(path, table)};
}

}  // namespace tolvik::db
