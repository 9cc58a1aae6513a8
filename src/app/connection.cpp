// Opening, committing and closing the program's one connection to a database.

#include "connection.h"

#include "common/error_catalog.h"
#include "mdb/database.h"

#include <limits>

namespace tolvik::app {

namespace {

// Error numbers outside 16 bits collapse to -1: 3044 comes back as 3044, 70000 as -1.
int16_t resultCode(const Error& error) {
    return error.number >= std::numeric_limits<int16_t>::min() && error.number <= std::numeric_limits<int16_t>::max()
               ? static_cast<int16_t>(error.number)
               : int16_t{-1};
}

// `failure` may be null; the code is answered either way.
int16_t fail(const Error& error, Error* failure) {
    if (failure) *failure = error;
    return resultCode(error);
}

// Ends the pending transaction with `end` and begins the next one.
int16_t endAndBegin(AppState& state, Prompter& prompter, Result<void> (Workspace::*end)()) {
    Workspace* workspace = state.Workspace.get();
    // Without a workspace, `end` is never called and objectNotSet is reported. beginTrans runs
    // only after `end` succeeds.
    Result<void> done = workspace ? (workspace->*end)() : Result<void>(objectNotSet());
    if (done) done = workspace->beginTrans();
    if (!done) {
        MDB_ErrMsg(prompter, done.error());
        return -1;
    }
    return 0;
}

// Opens DbName with `password`; on success the database and its password replace the ones
// held before.
int16_t openWith(AppState& state, const Password& password, Error* failure, const WorkspaceSource& takeWorkspace) {
    // Only the first open after MDB_Close takes a workspace and begins a transaction.
    if (state.Connected == 0) {
        // Connected is set even when this fails, as the engine's callers expect.
        auto workspace = takeWorkspace();
        state.Connected = 1;
        if (!workspace) return fail(workspace.error(), failure);
        state.Workspace = std::move(*workspace);
        if (auto begun = state.Workspace->beginTrans(); !begun) return fail(begun.error(), failure);
    }
    // Reached when a first open failed to get a workspace: Connected is already 1, so each later
    // open reports objectNotSet until MDB_Close resets Connected.
    if (!state.Workspace) return fail(objectNotSet(), failure);
    auto database = state.Workspace->openDatabase(state.DbName, password);
    if (!database) return fail(database.error(), failure);
    // Database and DbPassword are replaced only after a successful open, so a failed open keeps
    // the previous database and its password.
    for (const QString& folder : state.LinkFolders) (*database)->addLinkFolder(folder);
    state.Database = std::move(*database);
    state.DbPassword = password;
    return 0;
}

}  // namespace

int16_t MDB_Open(AppState& state, Error* failure, const WorkspaceSource& takeWorkspace) {
    // The kept password is reused only for the same path; any other name is tried with an empty
    // password.
    const bool reopening = state.Database && state.Database->path() == state.DbName;
    return openWith(state, reopening ? state.DbPassword : Password(), failure, takeWorkspace);
}

int16_t MDB_OpenAsking(AppState& state, Prompter& prompter, Error* failure, const WorkspaceSource& takeWorkspace) {
    Error refusal;
    const int16_t code = MDB_Open(state, &refusal, takeWorkspace);
    // Asks only when the refusal is a wrong password and the file is one a password can open.
    if (code == kBadPassword && mdb::Database::opensWithPassword(state.DbName)) {
        // `again` is false for the first prompt and true after each wrong password; a cancelled
        // prompt breaks out and answers the original refusal.
        for (bool again = false;; again = true) {
            const std::optional<Password> typed = prompter.askPassword(state.DbName, again);
            if (!typed) break;
            Error wrong;
            const int16_t retried = openWith(state, *typed, &wrong, takeWorkspace);
            // Any result but another wrong password ends the asking: 0 succeeds, any other error
            // is reported as itself.
            if (retried != kBadPassword) return retried == 0 ? 0 : fail(wrong, failure);
        }
    }
    return code == 0 ? 0 : fail(refusal, failure);
}

void MDB_Close(AppState& state, Prompter& prompter) {
    // A failed commit is shown, and the close still goes on.
    MDB_Commit(state, prompter);
    state.Database.reset();
    state.DbPassword.clear();
    if (state.Workspace) state.Workspace->close();
    state.Workspace.reset();
    // Back to 0, so the next MDB_Open takes a fresh workspace.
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

}  // namespace tolvik::app
