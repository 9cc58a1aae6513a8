#pragma once

// Constants of the Jet 4 file format and little-endian stores into page buffers.

#include <cstdint>
#include <cstring>
#include <vector>

namespace mkmdb::format {

inline constexpr uint32_t kPageSize = 4096;

inline constexpr uint8_t kPageData = 0x01;
inline constexpr uint8_t kPageTableDef = 0x02;
inline constexpr uint8_t kPageUsageBitmap = 0x05;

// A data page: type, 1, free bytes (2), owning table definition page (4), 4 unused bytes,
// row count (2), then one 2-byte offset per row; rows fill the page from its end.
inline constexpr uint32_t kDataPageHeader = 14;
inline constexpr uint32_t kMaxRowSize = kPageSize - kDataPageHeader - 2;

// Rows are addressed as page << 8 | row number.
inline constexpr uint32_t rowPointer(uint32_t page, uint32_t row) { return page << 8 | row; }

// The usage map rows Access writes are 69 bytes: a type byte, then either a start page and a
// 512-page bitmap (type 0) or 17 pointers to bitmap pages (type 1).
inline constexpr uint32_t kUsageMapRowSize = 69;
inline constexpr uint32_t kInlineMapPages = (kUsageMapRowSize - 5) * 8;
inline constexpr uint32_t kPagesPerBitmapPage = (kPageSize - 4) * 8;

// Every table definition and column definition carries this number.
inline constexpr uint32_t kTableMagic = 1625;

using ByteBuffer = std::vector<uint8_t>;

inline void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v)
{
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}
inline void put64(uint8_t* p, uint64_t v)
{
    put32(p, uint32_t(v));
    put32(p + 4, uint32_t(v >> 32));
}

inline void append8(ByteBuffer& b, uint8_t v) { b.push_back(v); }
inline void append16(ByteBuffer& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void append32(ByteBuffer& b, uint32_t v)
{
    append16(b, uint16_t(v));
    append16(b, uint16_t(v >> 16));
}
inline void appendBytes(ByteBuffer& b, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    b.insert(b.end(), p, p + size);
}

}  // namespace mkmdb::format
