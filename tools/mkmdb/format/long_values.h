#pragma once

// The long value pages of a table's Memo and OLE object columns.

#include "common/result.h"
#include "format/constants.h"
#include "format/data_pages.h"

#include <memory>
#include <vector>

namespace mkmdb::format {

// The long value pages of one table's Memo and OLE object columns, one page stream per column
// (each column has its own usage map). A value is referenced from its row by 12 bytes:
// length with a kind flag in the top byte, a row pointer, and 4 unused bytes.
class LongValues {
public:
    LongValues(PageFile& file, size_t columnCount);

    // Appends the reference to `field`; with `keepShort`, a short value goes into the row
    // right after its reference instead of onto a page.
    tolvik::Result<void> store(size_t column, const ByteBuffer& data, bool keepShort,
                               ByteBuffer& field);
    tolvik::Result<void> finish();
    const std::vector<uint32_t>& pages(size_t column) const { return streams_[column]->pages(); }

    // Values up to this size stay in the row, as Access keeps short memos.
    static constexpr size_t kInlineLimit = 64;
    static constexpr size_t kReferenceSize = 12;

private:
    std::vector<std::unique_ptr<DataPageStream>> streams_;
};

}  // namespace mkmdb::format
