// Cell addresses of a worksheet: the sheet's size and "A1" references.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvik::xlbridge {

constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

struct CellAddress {
    int row = 1;
    int column = 1;
};

// "A1" for row 1, column 1; "XFD1048576" for the last cell.
std::string cellReference(int row, int column);

// The address a reference names, or nothing when it is not one ("A0", "1A", "$A$1").
std::optional<CellAddress> parseCellReference(std::string_view reference);

}  // namespace tolvik::xlbridge
