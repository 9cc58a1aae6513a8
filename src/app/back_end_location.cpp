// The user finding a back-end the link search missed.

#include "back_end_location.h"

#include "common/error_catalog.h"
#include "mdb/database.h"

#include <QFileInfo>

namespace tolvik::app {

namespace {

// The kept path of the database's first Access link that `failure` names.
QString missingBackEnd(const mdb::Database& database, const Error& failure) {
    // Walks the tables by position and returns the first Access link with a kept path that appears
    // in the message between single quotes; for example, a message holding 'D:/data/back.mdb'
    // matches a link keeping exactly D:/data/back.mdb.
    for (qsizetype i = 0; i < database.tableNames().size(); ++i) {
        const auto& link = database.link(i);
        if (link && link->kind() == mdb::TableLink::Kind::Access && !link->database().isEmpty() &&
            failure.message.contains(QLatin1Char('\'') + link->database() + QLatin1Char('\'')))
            return link->database();
    }
    // An empty answer makes offerToLocateBackEnd decline without asking the user.
    return {};
}

}  // namespace

bool offerToLocateBackEnd(AppState& state, Prompter& prompter, FileDialogs& fileDialogs, const Error& failure) {
    // Any other error number, or no database open, returns false, so the caller reports the
    // failure as usual.
    if (failure.number != kInvalidPath || !state.Database) return false;
    const QString stored = missingBackEnd(*state.Database, failure);
    if (stored.isEmpty()) return false;
    const QString question =
        QStringLiteral("リンクテーブルのデータベース '%1' が見つかりません。\rファイルの場所を指定しますか？").arg(stored);
    if (prompter.show(question, PromptButtons::YesNo, PromptIcon::Exclamation) != PromptAnswer::Yes) return false;
    const QString chosen = fileDialogs.Dlg_FileOpen(
        {QStringLiteral("リンク先のデータベースの指定"),
         {{QStringLiteral("Access データベース(*.mdb;*.accdb)"), QStringLiteral("*.mdb *.accdb *.mde *.accde")},
          {QStringLiteral("全てのファイル(*.*)"), QStringLiteral("*.*")}},
         QFileInfo(state.DbName).absolutePath() + QLatin1Char('/'),
         FileDialogOption::FileMustExist});
    if (chosen.isEmpty()) return false;
    const QString folder = QFileInfo(chosen).absolutePath();
    // Only the folder is recorded. Because openWith passes LinkFolders to every database it opens,
    // the folder also holds for later opens and, once saved, later runs.
    state.Database->addLinkFolder(folder);
    // Kept free of duplicates so the settings file lists each folder once.
    if (!state.LinkFolders.contains(folder)) state.LinkFolders.append(folder);
    return true;
}

}  // namespace tolvik::app
