#pragma once

// Registers the engine's collation, operators, aggregates and built-in functions with SQLite.

#include <sqlite3.h>

#include "common/result.h"

namespace tolvik::engine {

// Registers the engine's text order (under kCollation), its operators and aggregates, and the
// implementation of every built-in function of jetFunctions().
void registerFunctions(sqlite3* db);

// The engine's Like as SQLite calls it, jet_like(value, pattern): Null when either is Null.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// Functions report the engine's errors to SQLite as "jet:<number>:<message>"; this turns
// SQLite's message back into the Error.
Error errorFromSqlite(const char* message);

}  // namespace tolvik::engine
