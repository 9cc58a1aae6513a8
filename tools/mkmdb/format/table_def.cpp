// Writing a table definition's pages.

#include "format/table_def.h"

#include "format/text.h"

#include <array>

namespace mkmdb::format {

namespace {

constexpr uint8_t kUserTable = 0x4E;
constexpr uint8_t kSystemTable = 0x53;
constexpr uint8_t kColumnFixed = 0x01;
constexpr uint8_t kColumnNullable = 0x02;
constexpr uint8_t kColumnSystem = 0x10;
constexpr uint8_t kColumnCompressed = 0x01;
// The fixed header is 63 bytes; column entries start right after it.
constexpr size_t kHeaderSize = 0x3F;
constexpr size_t kColumnEntrySize = 25;
// Access leaves this many zero bytes after the definition's end mark.
constexpr size_t kTrailer = 8;
// Continuation pages start with their own 8-byte header. The first page needs none, because the
// definition begins with the page header itself.
constexpr size_t kContinuationData = kPageSize - 8;

// The result is the header, one 25-byte entry per column, every column name, one map pair per long
// value column, a 0xFFFF end mark and then kTrailer zero bytes.
ByteBuffer buildDefinition(const TableLayout& layout, const TableDefPointers& pointers)
{
    ByteBuffer b(kHeaderSize, 0);
    b[0] = kPageTableDef;
    b[1] = 0x01;
    put32(&b[12], kTableMagic);
    put32(&b[16], pointers.rowCount);
    b[24] = 0x01;
    b[0x28] = layout.system ? kSystemTable : kUserTable;
    const auto columnCount = uint16_t(layout.columns.size());
    put16(&b[0x29], columnCount);
    put16(&b[0x2B], layout.variableCount);
    // The column count is written twice, at 0x29 and at 0x2D.
    put16(&b[0x2D], columnCount);
    put32(&b[0x37], pointers.usageMap);
    put32(&b[0x3B], pointers.freeMap);

    for (const ColumnLayout& col : layout.columns) {
        std::array<uint8_t, kColumnEntrySize> e{};
        e[0] = fileTypeCode(col.type);
        put32(&e[1], kTableMagic);
        put16(&e[5], col.number);
        // A fixed column stores how many variable columns precede it, and a variable column stores
        // its slot in the offset table.
        put16(&e[7], col.fixed ? col.varColumnsBefore : col.varIndex);
        // System tables write 0 here, and user tables write the column number plus one.
        put16(&e[9], layout.system ? 0 : uint16_t(col.number + 1));
        // Decimal puts precision and scale in the bytes that other types use for the sort order.
        if (col.type == dbDecimal) {
            e[11] = col.precision;
            e[12] = col.scale;
        } else {
            put16(&e[11], layout.sortOrder);
        }
        // Every column is marked nullable; the system bit marks each column of a system table.
        e[15] = uint8_t((col.fixed ? kColumnFixed : 0) | kColumnNullable |
                        (layout.system ? kColumnSystem : 0));
        e[16] = col.compressed ? kColumnCompressed : 0;
        put16(&e[21], col.fixedOffset);
        put16(&e[23], col.length);
        b.insert(b.end(), e.begin(), e.end());
    }
    for (const ColumnLayout& col : layout.columns)
        appendName(b, col.storedName);
    size_t longValue = 0;
    for (const ColumnLayout& col : layout.columns) {
        if (!col.longValue)
            continue;
        append16(b, col.number);
        // longValueMaps is read in column order, so it needs one pair per long value column, which
        // is layout.longValueCount pairs.
        append32(b, pointers.longValueMaps[longValue].first);
        append32(b, pointers.longValueMaps[longValue].second);
        ++longValue;
    }
    append16(b, 0xFFFF);
    // The length is stored before the trailer is added, so it counts up to and including the end
    // mark only.
    put32(&b[8], uint32_t(b.size()));
    b.resize(b.size() + kTrailer, 0);
    return b;
}

// The count is a ceiling division. A definition of kPageSize + 1 bytes needs 2 pages, and one of
// kPageSize + kContinuationData + 1 bytes needs 3.
uint32_t pagesFor(size_t definitionSize)
{
    if (definitionSize <= kPageSize)
        return 1;
    return 1 + uint32_t((definitionSize - kPageSize + kContinuationData - 1) / kContinuationData);
}

}  // namespace

uint32_t tableDefinitionPageCount(const TableLayout& layout)
{
    // Every pointer field has a fixed width, so zero pointers give the same size as the real ones.
    // Only the number of longValueMaps entries changes the size, hence the resize.
    TableDefPointers placeholder;
    placeholder.longValueMaps.resize(layout.longValueCount);
    return pagesFor(buildDefinition(layout, placeholder).size());
}

tolvik::Result<void> writeTableDefinition(PageFile& file, const std::vector<uint32_t>& pages,
                                          const TableLayout& layout,
                                          const TableDefPointers& pointers)
{
    const ByteBuffer definition = buildDefinition(layout, pointers);
    std::array<uint8_t, kPageSize> page{};
    size_t at = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        page.fill(0);
        // The first page copies the definition from its start into offset 0, since the definition
        // carries its own page header; later pages leave 8 bytes for theirs.
        const size_t headerSize = i == 0 ? 0 : 8;
        const size_t take = std::min(definition.size() - at, kPageSize - headerSize);
        std::copy(definition.begin() + long(at), definition.begin() + long(at + take),
                  page.begin() + long(headerSize));
        at += take;
        // These bytes overwrite the definition's own first two on page 0 with the same values, and
        // fill the header on continuation pages.
        page[0] = kPageTableDef;
        page[1] = 0x01;
        // This is the unused space left at the end of the page.
        put16(&page[2], uint16_t(kPageSize - headerSize - take));
        // Links to the next page of the chain; the last page stores 0.
        put32(&page[4], i + 1 < pages.size() ? pages[i + 1] : 0);
        // Stops at the first failed write; pages before it stay written.
        if (auto written = file.write(pages[i], page.data()); !written)
            return written;
    }
    return {};
}

}  // namespace mkmdb::format
