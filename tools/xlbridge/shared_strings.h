// The workbook's shared string table: cells hold text as an index into it.
#pragma once

#include "common/result.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvik::xlbridge {

class SharedStrings {
public:
    // The table of an existing workbook; strings already there are kept as they are.
    Result<void> load(const std::string& bytes, const std::string& partName);
    // An empty table, for a workbook that has none yet.
    void createEmpty();

    // The index of the text, adding it the first time it is asked for.
    int indexOf(std::string_view text);

    std::string xml();

private:
    pugi::xml_document document_;
    pugi::xml_node table_;
    int uniqueCount_ = 0;
    long long references_ = 0;
    std::unordered_map<std::string, int> added_;
};

// The text as the workbook stores it: characters XML cannot carry (control characters) as
// "_xHHHH_", and an underscore that would begin such an escape escaped itself.
std::string spreadsheetText(std::string_view text);

}  // namespace tolvik::xlbridge
