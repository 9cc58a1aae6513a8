#pragma once

// The pages a table's usage map marks as in use.

#include "mdb/page_file.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvik::mdb {

// The pages a table's usage map marks as in use, in file order: the pages a pass over the
// table reads. Nothing when the map is of an unknown kind, is shorter than its header, or names
// a map page outside the file or one that is not a map page.
std::optional<std::vector<uint32_t>> usageMapPages(const PageFile& pages, const unsigned char* map, int size);

}  // namespace tolvik::mdb
