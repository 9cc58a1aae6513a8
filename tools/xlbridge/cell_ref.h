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

// A block of cells from its top left to its bottom right cell.
struct CellRange {
    CellAddress first;
    CellAddress last;

    bool contains(const CellRange& other) const {
        return other.first.row >= first.row && other.last.row <= last.row && other.first.column >= first.column &&
               other.last.column <= last.column;
    }
};

// "A1" for row 1, column 1; "XFD1048576" for the last cell.
std::string cellReference(int row, int column);
void appendCellReference(std::string& text, int row, int column);

// The address a reference names, or nothing when it is not one ("A0", "1A", "$A$1").
std::optional<CellAddress> parseCellReference(std::string_view reference);

// "A1:C3", or "B2" for a single cell; nothing when it is not a range.
std::optional<CellRange> parseCellRange(std::string_view range);
std::string rangeReference(const CellRange& range);

}  // namespace tolvik::xlbridge
