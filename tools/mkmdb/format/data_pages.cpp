// Placing rows on data pages.

#include "format/data_pages.h"

namespace mkmdb::format {

// On a fresh page top_ is kPageSize and no offset slots are used, so the free count stored here is
// 4096 - 14 = 4082.
DataPage::DataPage(uint32_t number, uint32_t owner) : number_(number)
{
    page_[0] = kPageData;
    page_[1] = 0x01;
    put32(&page_[4], owner);
    put16(&page_[2], uint16_t(freeSpace()));
}

size_t DataPage::freeSpace() const
{
    return top_ - (kDataPageHeader + 2 * size_t(rowCount_));
}

uint32_t DataPage::add(const uint8_t* row, size_t size)
{
    // The row is copied just below the previous one, and its offset goes into slot 14 + 2 ×
    // rowCount. A 100-byte first row lands at 3996 and lowers the free count by 102: 100 for the
    // row and 2 for its slot.
    top_ = uint16_t(top_ - size);
    std::copy(row, row + size, &page_[top_]);
    put16(&page_[kDataPageHeader + 2 * size_t(rowCount_)], top_);
    ++rowCount_;
    put16(&page_[12], rowCount_);
    put16(&page_[2], uint16_t(freeSpace()));
    return rowCount_ - 1u;
}

DataPageStream::DataPageStream(PageFile& file, uint32_t owner) : file_(file), owner_(owner) {}

tolvik::Result<uint32_t> DataPageStream::add(const uint8_t* row, size_t size)
{
    // A full page is written and dropped before a new one is allocated, so a stream holds one page
    // in memory at a time. pages_ records each number because other streams on the same file may
    // allocate pages in between.
    if (current_ && !current_->fits(size)) {
        if (auto written = finish(); !written)
            return written.error();
    }
    if (!current_) {
        current_.emplace(file_.allocate(), owner_);
        pages_.push_back(current_->number());
    }
    DataPage& page = *current_;
    const uint32_t rowNumber = page.add(row, size);
    return rowPointer(page.number(), rowNumber);
}

tolvik::Result<void> DataPageStream::finish()
{
    // Without a page in progress there is nothing to write, so a repeated call returns success.
    if (!current_)
        return {};
    auto written = file_.write(current_->number(), current_->bytes());
    // The page is dropped whether or not the write succeeded.
    current_.reset();
    return written;
}

}  // namespace mkmdb::format
