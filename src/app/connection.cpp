// Opening, committing and closing the program's one connection to a database.

#include "connection.h"

#include "common/error_catalog.h"

#include <limits>

namespace tolvik {

namespace {

int16_t resultCode(const Error& error) {
    return error.number >= std::numeric_limits<int16_t>::min() && error.number <= std::numeric_limits<int16_t>::max()
               ? static_cast<int16_t>(error.number)
               : int16_t{-1};
}

int16_t fail(const Error& error, Error* failure) {
    if (failure) *failure = error;
    return resultCode(error);
}

// Ends the pending transaction with `end` and begins the next one.
int16_t endAndBegin(AppState& state, Prompter& prompter, Result<void> (Workspace::*end)()) {
    Workspace* workspace = state.Workspace.get();
    Result<void> done = workspace ? (workspace->*end)() : Result<void>(db::objectNotSet());
    if (done) done = workspace->beginTrans();
    if (!done) {
        MDB_ErrMsg(prompter, done.error());
        return -1;
    }
    return 0;
}

}  // namespace

int16_t MDB_Open(AppState& state, Error* failure, const WorkspaceSource& takeWorkspace) {
    if (state.Connected == 0) {
        // Connected is set even when this fails, as the engine's callers expect.
        auto workspace = takeWorkspace();
        state.Connected = 1;
        if (!workspace) return fail(workspace.error(), failure);
        state.Workspace = std::move(*workspace);
        if (auto begun = state.Workspace->beginTrans(); !begun) return fail(begun.error(), failure);
    }
    if (!state.Workspace) return fail(db::objectNotSet(), failure);
    auto database = state.Workspace->openDatabase(state.DbName);
    if (!database) return fail(database.error(), failure);
    state.Database = std::move(*database);
    return 0;
}

void MDB_Close(AppState& state, Prompter& prompter) {
    MDB_Commit(state, prompter);
    state.Database.reset();
    if (state.Workspace) state.Workspace->close();
    state.Workspace.reset();
    state.Connected = 0;
}

int16_t MDB_Commit(AppState& state, Prompter& prompter) {
    return endAndBegin(state, prompter, &Workspace::commitTrans);
}

int16_t MDB_Rollback(AppState& state, Prompter& prompter) {
    return endAndBegin(state, prompter, &Workspace::rollback);
}

void MDB_ErrMsg(Prompter& prompter, const Error& error) {
    prompter.show(error.message, PromptButtons::Ok, PromptIcon::Exclamation, QStringLiteral("エラー"));
}

}  // namespace tolvik
