// Writing usage maps: inline, or pointing at bitmap pages.

#include "format/usage_map.h"

#include <array>
#include <map>

namespace mkmdb::format {

namespace {

constexpr uint8_t kInlineMap = 0;
constexpr uint8_t kReferenceMap = 1;
// A reference row holds its type byte and then one 4-byte bitmap page number per slot; this is how
// many slots fit.
constexpr size_t kMaxBitmapPages = (kUsageMapRowSize - 1) / 4;

void setBit(uint8_t* bitmap, uint32_t bit)
{
    bitmap[bit / 8] |= uint8_t(1u << (bit % 8));
}

}  // namespace

tolvik::Result<ByteBuffer> buildUsageMap(PageFile& file, const std::vector<uint32_t>& pages)
{
    ByteBuffer row(kUsageMapRowSize, 0);
    // Takes the inline form when the first and last pages lie fewer than kInlineMapPages apart,
    // which relies on `pages` being ascending. An empty list gives an inline map with start 0 and
    // no bits set.
    if (pages.empty() || pages.back() - pages.front() < kInlineMapPages) {
        row[0] = kInlineMap;
        const uint32_t start = pages.empty() ? 0 : pages.front();
        put32(&row[1], start);
        for (uint32_t page : pages)
            setBit(&row[5], page - start);
        return row;
    }
    row[0] = kReferenceMap;
    std::map<uint32_t, std::array<uint8_t, kPageSize>> bitmaps;
    for (uint32_t page : pages) {
        // Each bitmap page covers kPagesPerBitmapPage consecutive pages, and its bits start at
        // byte 4.
        auto [it, added] = bitmaps.try_emplace(page / kPagesPerBitmapPage);
        if (added) {
            it->second.fill(0);
            it->second[0] = kPageUsageBitmap;
            it->second[1] = 0x01;
        }
        setBit(&it->second[4], page % kPagesPerBitmapPage);
    }
    // The highest bitmap index must have a slot in the row. This is checked before any page is
    // allocated, so on failure this call has written nothing.
    if (bitmaps.rbegin()->first >= kMaxBitmapPages)
        return tolvik::Error{0, "the database is too large for a table's usage map"};
    for (auto& [index, bitmap] : bitmaps) {
        const uint32_t number = file.allocate();
        // The slot is chosen by bitmap index, so indices with no pages keep a zero slot.
        put32(&row[1 + 4 * index], number);
        if (auto written = file.write(number, bitmap.data()); !written)
            return written.error();
    }
    return row;
}

ByteBuffer freePagesMap(uint32_t pageCount)
{
    ByteBuffer row(kUsageMapRowSize, 0);
    row[0] = kInlineMap;
    // Sets the bits from pageCount to the end of the window and leaves existing pages clear; a
    // pageCount of kInlineMapPages or more sets none.
    for (uint32_t page = pageCount; page < kInlineMapPages; ++page)
        setBit(&row[5], page);
    return row;
}

}  // namespace mkmdb::format
