// Start-up, "環境設定" and the exit question.

#include "app/start_up.h"

#include "app/connection.h"
#include "app/program_places.h"
#include "app/settings.h"

#include <QDir>

namespace tolvik::app {

void offerSampleDatabase(AppState& state, const QString& programFolder, const QString& homeFolder) {
    // Only a run with no database named gets the sample. The CSV name is filled only when it is
    // empty too, and goes in the home folder.
    if (!state.DbName.isEmpty()) return;
    state.DbName = programPlaces(programFolder).sampleDatabase;
    if (state.CsvFile.isEmpty()) state.CsvFile = QDir(homeFolder).filePath(QStringLiteral("sample.csv"));
}

StartUpOutcome chooseDatabaseAtStartUp(AppState& state, const ShowDatabaseSelection& showSelection,
                                       Prompter& prompter) {
    // Repeats until a database opens or the user gives up; each failed open is shown and the
    // dialog comes back.
    for (;;) {
        const SelectionOutcome left = showSelection();
        // A closed dialog, or one that left no database name, ends start-up without a connection.
        if (left == SelectionOutcome::Closed || state.DbName.isEmpty()) return StartUpOutcome::Ended;
        Error failure;
        if (MDB_OpenAsking(state, prompter, &failure) == 0)
            return left == SelectionOutcome::SetupLoaded ? StartUpOutcome::OpenedWithSetup : StartUpOutcome::Opened;
        prompter.show(failure.message, PromptButtons::Ok, PromptIcon::None);
    }
}

ChosenAgain chooseDatabaseAgain(AppState& state, const ShowDatabaseSelection& showSelection, Prompter& prompter) {
    // Kept so that a cancelled choice, or a failed open after a loaded setup, can go back to it.
    const QString usedBefore = state.DbName;
    const SelectionOutcome left = showSelection();

    if (left == SelectionOutcome::Closed) {
        state.DbName = usedBefore;
        // Reconnects to the database used before; any error is reported only by the fixed message.
        if (MDB_OpenAsking(state, prompter) != 0) {
            prompter.show(QStringLiteral("ＤＢの復旧再接続に失敗しました。\r処理を終了します"), PromptButtons::Ok,
                          PromptIcon::None);
        }
        return {};
    }
    const bool loaded = left == SelectionOutcome::SetupLoaded;
    // Only a loaded setup opens here. On failure DbName reverts to the earlier name, but no
    // reconnect is tried.
    if (loaded) {
        Error failure;
        if (MDB_OpenAsking(state, prompter, &failure) != 0) {
            prompter.show(failure.message, PromptButtons::Ok, PromptIcon::None);
            state.DbName = usedBefore;
        }
    }
    return {true, loaded};
}

bool confirmExit(AppState& state, Prompter& prompter, const QString& programFolder, bool showSql,
                 bool writeHeader) {
    const PromptAnswer answer =
        prompter.show(QStringLiteral("終了時に内容を保存しますか？"), PromptButtons::YesNoCancel, PromptIcon::None);
    // Cancel keeps the program running; No exits without saving.
    if (answer == PromptAnswer::Cancel) return false;
    if (answer == PromptAnswer::Yes) {
        // The check boxes are copied into state first, so the saved file records the window as it
        // is now.
        state.SqlDisp = showSql ? 1 : 0;
        state.HeaderOn = writeHeader ? 1 : 0;
        // A failed save is shown, and the exit still goes ahead.
        if (Result<void> saved = saveSettings(state, programFolder); !saved) MDB_ErrMsg(prompter, saved.error());
    }
    return true;
}

}  // namespace tolvik::app
