// The workbook's shared string table: cells hold text as an index into it.
#pragma once

#include "common/result.h"
#include "zip_package.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::xlbridge {

class SharedStrings {
public:
    // The table of an existing workbook; strings already there are kept as they are.
    Result<void> load(const std::string& bytes, const std::string& partName);
    // An empty table, for a workbook that has none yet.
    void createEmpty();

    // The index of the text, adding it the first time it is asked for.
    int indexOf(std::string_view text);

    // The table's text, made while the archive is written: the strings the workbook had,
    // then those added.
    PartWriter writer();

private:
    std::string_view added(std::uint32_t index) const;
    void grow();

    pugi::xml_document document_;
    pugi::xml_node table_;
    int uniqueCount_ = 0;
    long long references_ = 0;
    // Strings added, one after the other in one buffer, and a hash table of their numbers
    // (from 1, in the lower half; 0 is a free slot) beside the upper half of their hash: a
    // few bytes each beyond the text.
    std::string addedText_;
    std::vector<std::uint64_t> addedEnds_;
    std::vector<std::uint64_t> slots_;
};

// The text as the workbook stores it: characters XML cannot carry (control characters,
// U+FFFE and U+FFFF) as "_xHHHH_", and an underscore that would begin such an escape escaped
// itself.
std::string spreadsheetText(std::string_view text);

}  // namespace tolvik::xlbridge
