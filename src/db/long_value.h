#pragma once

#include "db/page_file.h"

#include <QByteArray>

namespace tolvik::db {

// The bytes of a Memo or OLE value given its field in the row: a 12-byte reference that is
// followed by the bytes themselves, or points to one row or a chain of rows on long value
// pages. A reference that leads outside the file or into a loop ends the value where the
// damage begins.
QByteArray readLongValue(const PageFile& pages, const unsigned char* field, int size);

}  // namespace tolvik::db
