#pragma once

// Table definition pages: the columns and usage maps of one table.

#include "common/result.h"
#include "format/page_file.h"
#include "format/table_layout.h"

#include <vector>

namespace mkmdb::format {

// What a table definition refers to besides its columns.
struct TableDefPointers {
    uint32_t rowCount = 0;
    uint32_t usageMap = 0;  // row pointers to usage map rows
    uint32_t freeMap = 0;
    // For each long value column, in column order: its own owned and free page maps.
    std::vector<std::pair<uint32_t, uint32_t>> longValueMaps;
};

// The pages a table definition of this layout needs (it has no indexes).
uint32_t tableDefinitionPageCount(const TableLayout& layout);

// Writes the definition over `pages` (tableDefinitionPageCount() of them; the first is the
// page the catalog names, the others are chained from it).
tolvik::Result<void> writeTableDefinition(PageFile& file, const std::vector<uint32_t>& pages,
                                          const TableLayout& layout,
                                          const TableDefPointers& pointers);

}  // namespace mkmdb::format
