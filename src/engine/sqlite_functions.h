#pragma once

// Registers the engine's collation and every jet_* function and aggregate with SQLite.

#include <sqlite3.h>

#include "common/result.h"

namespace tolvik::db::sqlite {

// Registers the engine's text order (collation "JET") and every jet_* function and aggregate
// that the emitter writes.
void registerFunctions(sqlite3* db);

// Functions report the engine's errors to SQLite as "jet:<number>:<message>"; this turns
// SQLite's message back into the Error.
Error errorFromSqlite(const char* message);

}  // namespace tolvik::db::sqlite
