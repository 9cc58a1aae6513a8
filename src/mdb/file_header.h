#pragma once

// What the first page of an Access file says: version, code page, protection, password.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace tolvik::mdb {

// How a file keeps out those who do not know its password.
enum class Protection {
    None,
    // A database password kept masked in the header; the pages are in the clear.
    Password,
    // Jet pages RC4-encoded under the header's database key, which needs no password.
    JetEncoded,
    // ACE pages encrypted under a key made from the password (the Office encryption).
    Office,
};

// What the first page of an Access file says about the file, read before the file is handed
// to libmdb so that nothing else is read from a file that is not a database or is locked.
struct FileHeader {
    int jetVersion = 0;  // 0 Jet 3, 1 Jet 4, 2 and above ACE
    int pageSize = 0;
    uint16_t codePage = 0;
    uint16_t sortOrder = 0;
    Protection protection = Protection::None;
    // The key every page but the first is encrypted under, mixed with the page's number.
    uint32_t databaseKey = 0;
    // The password the file keeps, unmasked: code page bytes in Jet 3, UTF-16LE after.
    QByteArray storedPassword;
    // The Office encryption's description (its version, then the algorithms, salts and
    // verifier), as the first page holds it after the database definition.
    QByteArray encryptionInfo;

    bool isJet3() const { return jetVersion == 0; }
    bool locked() const { return protection != Protection::None; }
};

// The header of a file whose first bytes are `firstPage`, or nothing when they are not the
// header of a database this program can read.
std::optional<FileHeader> parseFileHeader(QByteArrayView firstPage);

}  // namespace tolvik::mdb
