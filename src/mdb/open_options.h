#pragma once

// What a caller chooses when it opens a database.

#include "common/password.h"

#include <QByteArray>

namespace tolvik::mdb {

struct OpenOptions {
    // Jet 3 files store text in a code page rather than in Unicode. The header names it in
    // most files; this one is used when it does not. Any name iconv knows.
    QByteArray fallbackCodePage = "CP932";
    // The database password, for a file protected by one; empty for none.
    Password password;
};

}  // namespace tolvik::mdb
