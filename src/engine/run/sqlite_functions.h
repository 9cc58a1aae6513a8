#pragma once

// Registers the engine's collation, operators, aggregates and built-in functions with SQLite.

#include <sqlite3.h>

#include "common/result.h"
#include "engine/values/text_order.h"

namespace tolvik::engine {

// Registers the text order (under kCollation), the engine's operators and aggregates, and the
// implementation of every built-in function of jetFunctions(). `order` must outlive db.
void registerFunctions(sqlite3* db, const TextOrder* order);

// The engine's Like as SQLite calls it, jet_like(value, pattern): Null when either is Null.
// Its user data is the TextOrder it matches under.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// Functions report the engine's errors to SQLite as "jet:<number>:<message>"; this turns
// SQLite's message back into the Error.
Error errorFromSqlite(const char* message);

}  // namespace tolvik::engine
