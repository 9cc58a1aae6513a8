// Reading whole pages of a database file.

#include "page_file.h"

#include <QtEndian>

#include <algorithm>

#include <unistd.h>

namespace tolvik::mdb {

PageFile::~PageFile() {
    if (fd_ >= 0) ::close(fd_);
}

void PageFile::adopt(int fd, int64_t size, int pageSize) {
    // Only a different descriptor is closed, so adopting the same fd again does not close it.
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
    pageSize_ = pageSize;
    // Integer division drops a partial page at the end of the file, so contains() never admits it.
    pageCount_ = static_cast<uint32_t>(size / pageSize);
}

bool PageFile::read(uint32_t page, unsigned char* out) const { return readRun(page, 1, out) == 1; }

uint32_t PageFile::readRun(uint32_t first, uint32_t count, unsigned char* out) const {
    if (!contains(first)) return 0;
    // contains(first) guarantees first < pageCount_, so this subtraction cannot wrap.
    count = std::min(count, pageCount_ - first);
    const off_t offset = static_cast<off_t>(first) * pageSize_;
    const ssize_t wanted = static_cast<ssize_t>(count) * pageSize_;
    ssize_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(fd_, out + done, static_cast<size_t>(wanted - done), offset + done);
        // A read error or end of file stops the loop. Only whole pages are counted, so a partly
        // read page counts as unread.
        if (got <= 0) break;
        done += got;
    }
    return static_cast<uint32_t>(done / pageSize_);
}

bool PageFile::findRow(uint32_t pageRow, std::vector<unsigned char>& page, int& start, int& end) const {
    constexpr unsigned char kDataPage = 0x01;
    constexpr int kOffsetMask = 0x1fff;
    // For example, 0x00001203 is row 3 on page 0x12. Page 0 is refused below.
    const uint32_t pageNumber = pageRow >> 8;
    const int row = static_cast<int>(pageRow & 0xff);
    page.resize(static_cast<size_t>(pageSize_));
    if (pageNumber == 0 || !read(pageNumber, page.data()) || page[0] != kDataPage) return false;
    // 2048-byte pages keep the row count at 0x08; other page sizes keep it at 0x0c. The offset
    // table follows the row count.
    const int rowCountOffset = pageSize_ == 2048 ? 0x08 : 0x0c;
    const int rows = qFromLittleEndian<uint16_t>(page.data() + rowCountOffset);
    if (row >= rows || rowCountOffset + 2 + 2 * (row + 1) > pageSize_) return false;
    start = qFromLittleEndian<uint16_t>(page.data() + rowCountOffset + 2 + 2 * row) & kOffsetMask;
    // Rows are stored back from the page end. Row 0 ends at the page end, and each later row ends
    // where the previous row's offset begins. The masks drop the flag bits above 13 bits.
    end = row == 0 ? pageSize_ : qFromLittleEndian<uint16_t>(page.data() + rowCountOffset + 2 * row) & kOffsetMask;
    return start <= end && end <= pageSize_;
}

}  // namespace tolvik::mdb
