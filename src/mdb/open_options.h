#pragma once

// What a caller chooses when it opens a database.

#include <QByteArray>

namespace tolvik::db {

struct OpenOptions {
    // Jet 3 files store text in a code page rather than in Unicode. The header names it in
    // most files; this one is used when it does not. Any name iconv knows.
    QByteArray fallbackCodePage = "CP932";
};

}  // namespace tolvik::db
