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
constexpr unsigned char kDataPage = 0x01;
constexpr int kOffsetMask = 0x1fff;

// Finds row (pageRow & 0xff) of page (pageRow >> 8); false when the page or row is not there.
bool findRow(const PageFile& pages, bool jet3, uint32_t pageRow, std::vector<unsigned char>& page,
             int& start, int& end) {
    const uint32_t pageNumber = pageRow >> 8;
    const int row = static_cast<int>(pageRow & 0xff);
    if (pageNumber == 0 || !pages.read(pageNumber, page.data()) || page[0] != kDataPage) return false;
    const int rowCountOffset = jet3 ? 0x08 : 0x0c;
    const int pageSize = pages.pageSize();
    const int rows = qFromLittleEndian<uint16_t>(page.data() + rowCountOffset);
    if (row >= rows || rowCountOffset + 2 + 2 * (row + 1) > pageSize) return false;
    start = qFromLittleEndian<uint16_t>(page.data() + rowCountOffset + 2 + 2 * row) & kOffsetMask;
    end = row == 0 ? pageSize
                   : qFromLittleEndian<uint16_t>(page.data() + rowCountOffset + 2 * row) & kOffsetMask;
    return start <= end && end <= pageSize;
}

}  // namespace

QByteArray readLongValue(const PageFile& pages, bool jet3, const unsigned char* field, int size) {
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
        if (!findRow(pages, jet3, pageRow, page, start, end)) return {};
        return QByteArray(reinterpret_cast<const char*>(page.data() + start),
                          std::min<qsizetype>(length, end - start));
    }
    // A chain: each row starts with the reference of the next one.
    QByteArray value;
    QSet<uint32_t> visited;
    while (pageRow != 0 && value.size() < length && !visited.contains(pageRow)) {
        visited.insert(pageRow);
        if (!findRow(pages, jet3, pageRow, page, start, end) || end - start < 4) break;
        pageRow = qFromLittleEndian<uint32_t>(page.data() + start);
        value.append(reinterpret_cast<const char*>(page.data() + start + 4), end - start - 4);
    }
    value.truncate(std::min(value.size(), length));
    return value;
}

}  // namespace tolvik::db
