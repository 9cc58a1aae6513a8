#pragma once

// Whole pages of a database file, read with bounds checked.

#include <cstdint>
#include <vector>

namespace tolvik::mdb {

// Whole pages of a database file, read with bounds checked: a page past the end of the file
// is an error, never a short or stale buffer.
class PageFile {
public:
    PageFile() = default;
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // Adopts an open descriptor of a file of `size` bytes made of pages of `pageSize` bytes,
    // closing the one adopted before.
    void adopt(int fd, int64_t size, int pageSize);

    int pageSize() const { return pageSize_; }
    uint32_t pageCount() const { return pageCount_; }
    bool contains(uint32_t page) const { return page < pageCount_; }

    // Reads page `page` into `out` (pageSize() bytes); false when it is outside the file or
    // cannot be read.
    bool read(uint32_t page, unsigned char* out) const;
    // Reads up to `count` pages from `first` on into `out` with one call; answers how many
    // whole pages it read (fewer at the end of the file, 0 when `first` is outside it).
    uint32_t readRun(uint32_t first, uint32_t count, unsigned char* out) const;

    // Reads the page of a row reference (row number in the low byte, page above it) into
    // `page` and finds the row's bytes [start, end); false when the page is not a data page
    // inside the file or has no such row.
    bool findRow(uint32_t pageRow, std::vector<unsigned char>& page, int& start, int& end) const;

private:
    int fd_ = -1;
    int pageSize_ = 0;
    uint32_t pageCount_ = 0;
};

}  // namespace tolvik::mdb
