// Decrypting a whole file into memory, a run of pages at a time.

#include "clear_copy.h"

#include "common/error_catalog.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tolvik::mdb {

namespace {

constexpr uint32_t kRunPages = 64;
// The database key sits in the part of the first page that every file masks the same way.
constexpr int kDatabaseKeyOffset = 0x3e;

bool readAll(int fd, unsigned char* out, size_t length, off_t offset) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out + done, length - done, offset + static_cast<off_t>(done));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const unsigned char* bytes, size_t length, off_t offset) {
    size_t done = 0;
    while (done < length) {
        const ssize_t put = ::pwrite(fd, bytes + done, length - done, offset + static_cast<off_t>(done));
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// The masked key XORed with itself in the clear masks to zero: no key, nothing to decrypt.
void dropDatabaseKey(unsigned char* firstPage, uint32_t databaseKey) {
    for (int i = 0; i < 4; ++i) firstPage[kDatabaseKeyOffset + i] ^= static_cast<unsigned char>(databaseKey >> (8 * i));
}

}  // namespace

Result<int> clearCopy(int encryptedFd, int64_t size, const FileHeader& header, PageDecrypter& decrypter,
                      const QString& path) {
    const int memory = ::memfd_create("tolvik-clear-pages", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0 || ::ftruncate(memory, size) != 0) {
        if (memory >= 0) ::close(memory);
        return cannotOpenFile(path);
    }
    const size_t pageSize = static_cast<size_t>(header.pageSize);
    const auto pages = static_cast<uint32_t>(size / header.pageSize);
    std::vector<unsigned char> run(kRunPages * pageSize);
    bool sound = true;
    for (uint32_t first = 0; first < pages && sound; first += kRunPages) {
        const uint32_t count = std::min(kRunPages, pages - first);
        const off_t offset = static_cast<off_t>(first) * header.pageSize;
        sound = readAll(encryptedFd, run.data(), count * pageSize, offset);
        for (uint32_t i = 0; i < count && sound; ++i) {
            unsigned char* page = run.data() + i * pageSize;
            const uint32_t number = first + i;
            if (number == 0) dropDatabaseKey(page, header.databaseKey);
            else sound = decrypter.decrypt(number, page, header.pageSize);
        }
        sound = sound && writeAll(memory, run.data(), count * pageSize, offset);
    }
    std::fill(run.begin(), run.end(), 0);
    // Nothing may change the pages once they are in: no write, no resize.
    if (!sound || ::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(memory);
        return sound ? cannotOpenFile(path) : unrecognisedFormat(path);
    }
    return memory;
}

}  // namespace tolvik::mdb
