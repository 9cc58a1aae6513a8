#pragma once

// The clear pages of an encrypted file, in an anonymous file that lives in memory only.

#include "common/result.h"
#include "mdb/file_header.h"
#include "mdb/office_encryption.h"

namespace tolvik::mdb {

// Decrypts every page of the file open at `encryptedFd` (`size` bytes) into an anonymous
// in-memory file and answers its descriptor. libmdb opens a database by its path and reads
// its catalog and table definitions itself, so the clear pages must be a file it can open
// (by /proc/self/fd/N); this one has no name on any file system and vanishes with its last
// descriptor. Its first page says the file is not encrypted, so that libmdb reads the pages
// as they are. Costs memory of the file's size.
Result<int> clearCopy(int encryptedFd, int64_t size, const FileHeader& header, PageDecrypter& decrypter,
                      const QString& path);

}  // namespace tolvik::mdb
