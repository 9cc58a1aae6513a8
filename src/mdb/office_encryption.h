#pragma once

// The Office encryption of ACE files: a key made from the password, checked with the file's
// verifier, and the pages decrypted under it.

#include "common/password.h"
#include "common/result.h"
#include "mdb/file_header.h"

#include <cstdint>
#include <memory>

namespace tolvik::mdb {

// Decrypts the pages of one encrypted file. Every page but the first is encrypted, each under
// a key of its own.
class PageDecrypter {
public:
    virtual ~PageDecrypter() = default;
    // Decrypts page `number` of `size` bytes in place; false when the cipher fails.
    virtual bool decrypt(uint32_t number, unsigned char* page, int size) = 0;
};

// Whether the file's encryption is one a password opens and this program knows: RC4 CryptoAPI
// or Agile with a password key encryptor.
bool officeOpensWithPassword(const FileHeader& header);

// The decrypter for a file the password opens. 3031 for a wrong password, and for an
// encryption a password does not open (a certificate) or this program does not know, saying
// which.
Result<std::unique_ptr<PageDecrypter>> officePageDecrypter(const FileHeader& header, const Password& password);

}  // namespace tolvik::mdb
