/*
 * Decodes a Memo or OLE field's 12-byte reference. Its first little-endian word holds two flag
 * bits and a 30-bit length, and the next word names a page and row. Inline bytes follow the
 * reference in the field itself. Otherwise the bytes come from one row, or from a chain of rows,
 * each fetched through PageFile::findRow.
 */
#include "long_value.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace tolvik::db {

namespace {

constexpr int kReferenceSize = 12;
constexpr uint32_t kInline = 0x80000000;
constexpr uint32_t kSingleRow = 0x40000000;
constexpr uint32_t kLengthMask = 0x3fffffff;

}  // namespace

QByteArray readLongValue(const PageFile& pages, const unsigned char* field, int size) {
    // A field too short to hold a reference gives an empty value.
    if (size < kReferenceSize) return {};
    const uint32_t word = qFromLittleEndian<uint32_t>(field);
    const qsizetype length = word & kLengthMask;
    if (word & kInline)
        return QByteArray(reinterpret_cast<const char*>(field + kReferenceSize),
                          std::min<qsizetype>(length, size - kReferenceSize));

    std::vector<unsigned char> page(static_cast<size_t>(pages.pageSize()));
    uint32_t pageRow = qFromLittleEndian<uint32_t>(field + 4);
    int start = 0, end = 0;
    if (word & kSingleRow) {
        if (!pages.findRow(pageRow, page, start, end)) return {};
        return QByteArray(reinterpret_cast<const char*>(page.data() + start),
                          std::min<qsizetype>(length, end - start));
    }
    // A chain: each row starts with the reference of the next one.
    QByteArray value;
    QSet<uint32_t> visited;
    // The chain ends at a zero reference, once the length is reached, or when a row repeats, which
    // would otherwise loop forever.
    while (pageRow != 0 && value.size() < length && !visited.contains(pageRow)) {
        visited.insert(pageRow);
        if (!pages.findRow(pageRow, page, start, end) || end - start < 4) break;
        pageRow = qFromLittleEndian<uint32_t>(page.data() + start);
        value.append(reinterpret_cast<const char*>(page.data() + start + 4), end - start - 4);
    }
    // The last row can carry bytes past the stated length, so the value is cut back to it.
    value.truncate(std::min(value.size(), length));
    return value;
}

}  // namespace tolvik::db
