#pragma once

// Usage maps: which pages a table owns.

#include "common/result.h"
#include "format/constants.h"
#include "format/page_file.h"

#include <vector>

namespace mkmdb::format {

// The usage map row that lists `pages` (ascending). Pages within a 512-page window fit in the
// row itself; otherwise the row points at bitmap pages, which are allocated and written here.
tolvik::Result<ByteBuffer> buildUsageMap(PageFile& file, const std::vector<uint32_t>& pages);

// The database's own map of free pages (page 1): every page past the end of the file within
// the map's window is free.
ByteBuffer freePagesMap(uint32_t pageCount);

}  // namespace mkmdb::format
