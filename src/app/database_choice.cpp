// Connecting to the database chosen in the selection dialog.

#include "app/database_choice.h"

#include "app/connection.h"
#include "common/blanks.h"
#include "mdb/database.h"

namespace tolvik::app {

namespace {

// A database with a stored query is accepted whatever its tables are.
bool hasSomethingToRead(const mdb::Database& database) {
    if (!database.queryNames().isEmpty()) return true;
    for (qsizetype i = 0; i < database.tableNames().size(); ++i)
        if (!database.isSystemTable(i)) return true;
    return false;
}

// The dialog stays, showing `status` and, when a control is named, with the focus on it.
DatabaseChoice refused(const QString& status, const QString& focus = {}, const QString& failureBox = {}) {
    return {false, status, focus, failureBox};
}

}  // namespace

DatabaseChoice connectChosenDatabase(AppState& state, const QString& databaseText, const QString& csvText,
                                     Prompter& prompter) {
    if (trimBlanks(databaseText).isEmpty())
        return refused(QStringLiteral("ＭＤＢ名を指定してください"), QStringLiteral("txtDbname"));
    if (trimBlanks(csvText).isEmpty())
        return refused(QStringLiteral("ＣＳＶファイル名を指定してください"), QStringLiteral("txtCsvname"));

    state.DbName = databaseText;
    state.CsvFile = csvText;
    if (state.Connected == 1) MDB_Close(state, prompter);

    Error failure;
    if (MDB_OpenAsking(state, prompter, &failure) != 0) {
        const QString notConnected = QStringLiteral("ＤＢ接続に失敗しました");
        return refused(notConnected, {}, notConnected + QLatin1Char('\r') + failure.message);
    }
    if (!hasSomethingToRead(*state.Database))
        return refused(QStringLiteral("登録されているテーブル・クエリーが存在しません"));
    return {true, {}, {}, {}};
}

}  // namespace tolvik::app
