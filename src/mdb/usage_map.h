#pragma once

#include "mdb/page_file.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvik::db {

// The pages a table's usage map marks as in use, in file order: the pages a pass over the
// table reads. Nothing when the map is shorter than its header or names a map page outside
// the file. A map of an unknown kind marks every page, as the engine then searches them all.
std::optional<std::vector<uint32_t>> usageMapPages(const PageFile& pages, const unsigned char* map, int size);

}  // namespace tolvik::db
