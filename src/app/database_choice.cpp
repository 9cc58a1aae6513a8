// Connecting to the database chosen in the selection dialog.

#include "app/database_choice.h"

#include "app/connection.h"
#include "common/blanks.h"
#include "mdb/database.h"

#include <algorithm>

namespace tolvik {

namespace {

bool isSystemTable(const QString& name) { return name.left(4).toUpper() == QLatin1String("MSYS"); }

// A database with a stored query is accepted whatever its tables are.
bool hasSomethingToRead(const db::Database& database) {
    if (!database.queryNames().isEmpty()) return true;
    const QStringList& tables = database.tableNames();
    return std::any_of(tables.begin(), tables.end(), [](const QString& name) { return !isSystemTable(name); });
}

}  // namespace

DatabaseChoice connectChosenDatabase(AppState& state, const QString& databaseText, const QString& csvText,
                                     Prompter& prompter) {
    if (trimBlanks(databaseText).isEmpty())
        return {false, QStringLiteral("ＭＤＢ名を指定してください"), QStringLiteral("txtDbname")};
    if (trimBlanks(csvText).isEmpty())
        return {false, QStringLiteral("ＣＳＶファイル名を指定してください"), QStringLiteral("txtCsvname")};

    state.DbName = databaseText;
    state.CsvFile = csvText;
    if (state.Connected == 1) MDB_Close(state, prompter);

    Error failure;
    if (MDB_Open(state, &failure) != 0) {
        const QString refused = QStringLiteral("ＤＢ接続に失敗しました");
        return {false, refused, QString(), refused + QLatin1Char('\r') + failure.message};
    }
    if (!hasSomethingToRead(*state.Database))
        return {false, QStringLiteral("登録されているテーブル・クエリーが存在しません"), QString()};
    return {true, QString(), QString()};
}

}  // namespace tolvik
