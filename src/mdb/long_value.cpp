// Following a Memo or OLE value's reference to its bytes.

#include "long_value.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolvik::mdb {

namespace {

constexpr int kReferenceSize = 12;
constexpr uint32_t kInline = 0x80000000;
constexpr uint32_t kSingleRow = 0x40000000;
constexpr uint32_t kLengthMask = 0x3fffffff;

// Finds a row of a long value page: a data page marked "LVAL" where a table's data page
// names its table, so that a damaged reference into another table's page is not read as the
// value.
bool findLongValueRow(const PageFile& pages, uint32_t pageRow, std::vector<unsigned char>& page, int& start, int& end) {
    return pages.findRow(pageRow, page, start, end) && std::memcmp(page.data() + 4, "LVAL", 4) == 0;
}

// The bytes of the rows the reference leads to, in order; the chain is followed only until
// `wanted` bytes are in.
std::optional<QByteArray> rowsOf(const PageFile& pages, const unsigned char* field, int size, qsizetype wanted) {
    if (size < kReferenceSize) return QByteArray();
    const uint32_t flags = qFromLittleEndian<uint32_t>(field);
    // An inline value's length is the rest of the field; one that claims another length is
    // damaged.
    if (flags & kInline) {
        if ((flags & kLengthMask) != static_cast<uint32_t>(size - kReferenceSize)) return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(field + kReferenceSize), size - kReferenceSize);
    }

    std::vector<unsigned char> page;
    uint32_t pageRow = qFromLittleEndian<uint32_t>(field + 4);
    int start = 0, end = 0;
    if (flags & kSingleRow) {
        if (!findLongValueRow(pages, pageRow, page, start, end)) return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(page.data() + start), end - start);
    }
    QByteArray value;
    QSet<uint32_t> visited;
    while (pageRow != 0 && value.size() < wanted) {
        if (visited.contains(pageRow)) return std::nullopt;
        visited.insert(pageRow);
        if (!findLongValueRow(pages, pageRow, page, start, end) || end - start < 4) return std::nullopt;
        pageRow = qFromLittleEndian<uint32_t>(page.data() + start);
        value.append(reinterpret_cast<const char*>(page.data() + start + 4), end - start - 4);
    }
    return value;
}

}  // namespace

std::optional<QByteArray> readLongValue(const PageFile& pages, const unsigned char* field, int size) {
    if (size < kReferenceSize) return QByteArray();
    const qsizetype length = qFromLittleEndian<uint32_t>(field) & kLengthMask;
    std::optional<QByteArray> rows = rowsOf(pages, field, size, length);
    if (!rows || rows->size() < length) return std::nullopt;
    rows->truncate(length);
    return rows;
}

}  // namespace tolvik::mdb
