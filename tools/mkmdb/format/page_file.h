#pragma once

// The output file as numbered pages, committed by a rename.

#include "common/result.h"

#include <cstdint>
#include <string>

namespace mkmdb::format {

// The output file as numbered pages: pages are handed out in order and may be written in any
// order. It is a temporary file beside the destination until commit() renames it into place;
// a PageFile destroyed without commit() removes it, so a failed write leaves nothing behind.
class PageFile {
public:
    explicit PageFile(std::string destination);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    tolvik::Result<void> open();
    uint32_t allocate() { return pageCount_++; }
    uint32_t pageCount() const { return pageCount_; }
    tolvik::Result<void> write(uint32_t page, const uint8_t* bytes);
    tolvik::Result<void> commit();

private:
    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
    uint32_t pageCount_ = 0;
};

}  // namespace mkmdb::format
