#pragma once

// Memo and OLE values: their 12-byte reference and the bytes it leads to.

#include "mdb/page_file.h"

#include <QByteArray>

#include <optional>

namespace tolvik::mdb {

// A Memo or OLE field holds a 12-byte reference: its length and flags, then either the bytes
// themselves (inline) or the row on a long value page that holds them, or the first of a chain
// of rows each of which starts with the reference of the next.

// The value: those bytes cut to the length the reference gives, the chain followed no further
// than that length; nothing when a row is missing, the chain runs in a loop or the rows hold
// fewer bytes than the reference claims.
std::optional<QByteArray> readLongValue(const PageFile& pages, const unsigned char* field, int size);

}  // namespace tolvik::mdb
