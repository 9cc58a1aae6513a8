#pragma once

// The program's one connection to a database (MDB_Open, MDB_Close, MDB_Commit ...), kept in
// AppState.

#include "app/app_state.h"
#include "app/workspace.h"
#include "common/prompter.h"
#include "common/result.h"

#include <cstdint>

namespace tolvik::app {

// The program's one connection to a database, held in AppState (Connected, Workspace,
// Database). While connected a transaction of the workspace is pending; it is committed only
// when the connection closes.

// Opens AppState::DbName, with DbPassword when it names the database already open. The first
// call (and the first after MDB_Close) takes the default workspace and begins a transaction;
// later ones reuse both. Answers 0, or the number of the
// error that stopped it (-1 when that does not fit 16 bits), which `failure` then receives. A
// failed open keeps the database opened before.
int16_t MDB_Open(AppState& state, Error* failure = nullptr,
                 const WorkspaceSource& takeWorkspace = defaultWorkspace);

// MDB_Open, and for a database that its password opens, a refusal (3031) asks the user for it
// through `prompter`, again after each wrong one, until it opens or the user cancels, which
// answers the refusal. The password is kept in DbPassword while the database is open.
int16_t MDB_OpenAsking(AppState& state, Prompter& prompter, Error* failure = nullptr,
                       const WorkspaceSource& takeWorkspace = defaultWorkspace);

// Commits, closes the database and the workspace, forgets its password, and always ends not
// connected.
void MDB_Close(AppState& state, Prompter& prompter);

// Commits the pending transaction and begins the next; on an error shows it and answers -1.
int16_t MDB_Commit(AppState& state, Prompter& prompter);
// As MDB_Commit, rolling back instead.
int16_t MDB_Rollback(AppState& state, Prompter& prompter);

// Shows an error's message with an OK button and the exclamation icon, titled "エラー".
void MDB_ErrMsg(Prompter& prompter, const Error& error);

}  // namespace tolvik::app
