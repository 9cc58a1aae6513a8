#pragma once

// Checking a typed password against the one a Jet file keeps in its header.

#include "common/codepage.h"
#include "common/password.h"
#include "mdb/file_header.h"

namespace tolvik::mdb {

// Whether `typed` is the database password the header keeps, character for character (the
// engine tells case apart). Jet 3 keeps it in `jet3CodePage`, the later formats in UTF-16.
bool jetPasswordMatches(const FileHeader& header, const Password& typed, CodePage& jet3CodePage);

}  // namespace tolvik::mdb
