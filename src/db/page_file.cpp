/*
 * Owns the descriptor of a file made of fixed-size pages and reads whole pages by number with
 * pread. Reads therefore share no file position, and the destructor closes the descriptor.
 */
#include "page_file.h"

#include <unistd.h>

namespace tolvik::db {

PageFile::~PageFile() {
    if (fd_ >= 0) ::close(fd_);
}

void PageFile::adopt(int fd, int64_t size, int pageSize) {
    fd_ = fd;
    pageSize_ = pageSize;
    // A partial page at the end is not counted. A size of 10,000 bytes with 4,096-byte pages gives
    // 2 pages.
    pageCount_ = static_cast<uint32_t>(size / pageSize);
}

bool PageFile::read(uint32_t page, unsigned char* out) const {
    if (!contains(page)) return false;
    const off_t offset = static_cast<off_t>(page) * pageSize_;
    ssize_t done = 0;
    while (done < pageSize_) {
        const ssize_t got = ::pread(fd_, out + done, static_cast<size_t>(pageSize_ - done), offset + done);
        // A result of zero means end of file, so a page cut short fails instead of being
        // half-filled.
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

}  // namespace tolvik::db
