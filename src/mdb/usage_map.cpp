// Decoding inline and page-referencing usage maps.

#include "usage_map.h"

#include <QtEndian>

namespace tolvik::mdb {

namespace {

constexpr unsigned char kInlineMap = 0;
constexpr unsigned char kPagedMap = 1;
constexpr unsigned char kMapPage = 0x05;
constexpr int kInlineHeader = 5;      // kind, first page the bitmap describes
constexpr int kMapPageHeader = 4;     // page kind and a reserved field before the bitmap

void addMarked(const unsigned char* bitmap, size_t bytes, uint64_t firstPage, const PageFile& pages,
               std::vector<uint32_t>& out) {
    for (size_t i = 0; i < bytes; ++i) {
        if (bitmap[i] == 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(bitmap[i] & (1u << bit))) continue;
            const uint64_t page = firstPage + i * 8 + static_cast<uint64_t>(bit);
            // A page past the end stays in the list: reading it reports the damage at the
            // point where the table's rows run out, rather than ending the table quietly.
            out.push_back(page > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(page));
            if (page >= pages.pageCount()) return;
        }
    }
}

}  // namespace

std::optional<std::vector<uint32_t>> usageMapPages(const PageFile& pages, const unsigned char* map, int size) {
    std::vector<uint32_t> marked;
    if (size < 1) return std::nullopt;
    if (map[0] == kInlineMap) {
        if (size < kInlineHeader) return std::nullopt;
        addMarked(map + kInlineHeader, static_cast<size_t>(size - kInlineHeader), qFromLittleEndian<uint32_t>(map + 1),
                  pages, marked);
        return marked;
    }
    if (map[0] == kPagedMap) {
        const size_t bitmapBytes = static_cast<size_t>(pages.pageSize() - kMapPageHeader);
        std::vector<unsigned char> mapPage(static_cast<size_t>(pages.pageSize()));
        for (int at = 1, index = 0; at + 4 <= size; at += 4, ++index) {
            const uint32_t number = qFromLittleEndian<uint32_t>(map + at);
            if (number == 0) continue;
            if (!pages.read(number, mapPage.data()) || mapPage[0] != kMapPage) return std::nullopt;
            addMarked(mapPage.data() + kMapPageHeader, bitmapBytes, uint64_t(index) * bitmapBytes * 8, pages, marked);
        }
        return marked;
    }
    return std::nullopt;
}

}  // namespace tolvik::mdb
