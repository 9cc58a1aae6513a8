#pragma once

// What the first page of an Access file says: version, code page, encryption, password.

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace tolvik::db {

// What the first page of an Access file says about the file, read before the file is handed
// to libmdb so that nothing else is read from a file that is not a database or is locked.
struct FileHeader {
    int jetVersion = 0;  // 0 Jet 3, 1 Jet 4, 2 and above ACE
    int pageSize = 0;
    uint16_t codePage = 0;
    uint16_t sortOrder = 0;
    bool locked = false;  // protected by a database password, or encrypted

    bool isJet3() const { return jetVersion == 0; }
};

// The header of a file whose first bytes are `firstPage`, or nothing when they are not the
// header of a database this program can read.
std::optional<FileHeader> parseFileHeader(QByteArrayView firstPage);

}  // namespace tolvik::db
