#pragma once

// Data pages being filled with rows.

#include "common/result.h"
#include "format/constants.h"
#include "format/page_file.h"

#include <array>
#include <optional>
#include <cstdint>
#include <vector>

namespace mkmdb::format {

// One data page being filled: rows are placed from the end of the page towards its header.
class DataPage {
public:
    DataPage(uint32_t number, uint32_t owner);

    uint32_t number() const { return number_; }
    // A row number is one byte of a row pointer, so a page holds at most 255 rows.
    bool fits(size_t rowSize) const { return rowCount_ < 255 && rowSize + 2 <= freeSpace(); }
    // Adds a row that fits and returns its row number.
    uint32_t add(const uint8_t* row, size_t size);
    const uint8_t* bytes() const { return page_.data(); }

private:
    size_t freeSpace() const;

    uint32_t number_;
    uint16_t rowCount_ = 0;
    uint16_t top_ = kPageSize;
    std::array<uint8_t, kPageSize> page_{};
};

// The data pages of one owner (a table, or the long values of one column), filled in order.
class DataPageStream {
public:
    // `owner` is the table definition page, or the "LVAL" mark for long value pages.
    DataPageStream(PageFile& file, uint32_t owner);

    // Stores a row of at most kMaxRowSize bytes and returns its row pointer.
    tolvik::Result<uint32_t> add(const uint8_t* row, size_t size);
    tolvik::Result<void> finish();
    const std::vector<uint32_t>& pages() const { return pages_; }

private:
    PageFile& file_;
    uint32_t owner_;
    std::optional<DataPage> current_;
    std::vector<uint32_t> pages_;
};

// Long value pages carry this mark where data pages name their table.
inline constexpr uint32_t kLongValueOwner = 'L' | 'V' << 8 | 'A' << 16 | uint32_t('L') << 24;

}  // namespace mkmdb::format
