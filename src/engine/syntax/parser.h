#pragma once

// Parses one Jet SQL statement (SELECT, UNION, TRANSFORM) into a syntax tree.

#include "common/result.h"
#include "engine/syntax/ast.h"

namespace tolvik::engine {

// Parses one Jet SQL statement: a SELECT, selects joined by UNION, or a TRANSFORM, optionally
// after PARAMETERS and before one closing ";". Any other statement is refused, so only a
// query can ever run, and anything after the statement is an error.
// Statements longer than the engine takes (kMaxStatementLength) are refused before they are read.
Result<Statement> parse(const QString& sql);

}  // namespace tolvik::engine
