#pragma once

// SQLite values as the engine reads them: kept, compared, made group keys, turned into Values.

#include "engine/values/text_order.h"
#include "mdb/value.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace tolvik::engine {

struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
// A value SQLite produced, kept after its statement has moved on.
using KeptValue = std::unique_ptr<sqlite3_value, ValueFree>;
inline KeptValue keep(sqlite3_value* v) { return KeptValue(sqlite3_value_dup(v)); }

// A value read in place: one SQLite produced or one the engine computed.
struct CellView {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string_view bytes;  // text (UTF-8) or blob

    static CellView of(sqlite3_value* v);
    static CellView ofInteger(sqlite3_int64 i) { return CellView{SQLITE_INTEGER, i, 0, {}}; }
    static CellView ofReal(double d) { return CellView{SQLITE_FLOAT, 0, d, {}}; }
};

// SQLite's order of values: Null, numbers by value, text (under `text` when given, else by
// bytes), blobs.
int compareCells(const CellView& a, const CellView& b, const TextOrder* text);

// Whether a Max (or Min) that holds `best` takes `candidate` instead: only when it is beyond,
// so that of equal values the first is kept.
bool replacesExtreme(const CellView& best, const CellView& candidate, bool max, const TextOrder* text);

// Appends to `key` bytes that are the same for two values exactly when compareCells calls
// them equal: what a hash table groups values by.
void appendGroupKey(const CellView& value, const TextOrder* text, std::string& key);

// A value as SQLite holds it: Yes/No as -1/0, Currency as its whole number of
// ten-thousandths, dates as day counts, text as UTF-8. toValue below reads it back.
// setResult hands it to SQLite as a function's result, sqlLiteral writes it into a statement;
// both take the one storage form, so that a constant compares as the column it stands for.
void setResult(sqlite3_context* ctx, const mdb::Value& value);
QString sqlLiteral(const mdb::Value& value);

// The engine's value of a result column of type code `type`, read as SQLite reads a value of
// one storage class as another.
mdb::Value toValue(sqlite3_value* v, mdb::TypeCode type);
// The same for a number the engine computed (or Null).
mdb::Value toValue(const CellView& number, mdb::TypeCode type);

}  // namespace tolvik::engine
