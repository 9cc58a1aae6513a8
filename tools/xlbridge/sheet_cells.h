// The cells of one worksheet part: rows the sheet has are changed in place, keeping
// everything they had; rows below its last row are written as text, as they come.
#pragma once

#include "cell_ref.h"
#include "cell_styles.h"
#include "cell_value.h"
#include "shared_strings.h"

#include <pugixml.hpp>

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace tolvik::xlbridge {

class SheetCells {
public:
    SheetCells(SharedStrings& strings, CellStyles& styles) : strings_(strings), styles_(styles) {}
    SheetCells(const SheetCells&) = delete;
    SheetCells& operator=(const SheetCells&) = delete;

    Result<void> load(const std::string& bytes, const std::string& partName);

    // Refuses a block that holds the cell carrying a formula other cells outside the block
    // share: writing it would leave them with a formula that is nowhere.
    Result<void> checkSharedFormulas(const CellRange& block) const;

    // Rows past the sheet's last row go to appendRow, the others to writeRow.
    bool isBelowTheSheet(int row) const { return rows_.empty() || row > rows_.rbegin()->first; }

    // Puts the values into the row from firstColumn on; rows are written top to bottom. A
    // written cell keeps its format and takes the new value; an empty value clears the
    // cell's content (its format stays); a cell left without content or format goes.
    void writeRow(int row, int firstColumn, std::span<const CellValue> values);

    // Appends the text of a new row below the sheet holding the values from firstColumn on;
    // nothing when every value is empty.
    void appendRow(std::string& text, int row, int firstColumn, std::span<const CellValue> values);

    // The part's text before and after the rows below the sheet (all of it in head when
    // none follow), its used range widened over the cells written.
    struct Text {
        std::string head;
        std::string tail;
    };
    Text text(const std::optional<CellRange>& written, bool rowsFollow);

private:
    pugi::xml_node rowAt(int row);
    void put(pugi::xml_node row, pugi::xml_node cell, pugi::xml_node before, int rowNumber, int column,
             const CellValue& value);
    int newCellDateStyle(DateKind kind);

    SharedStrings& strings_;
    CellStyles& styles_;
    pugi::xml_document document_;
    pugi::xml_node sheetData_;
    std::string prefix_;  // of the sheet's elements
    std::map<int, pugi::xml_node> rows_;
    bool hadRows_ = false;
    std::array<int, 3> newCellDateStyles_{-1, -1, -1};  // by DateKind
};

}  // namespace tolvik::xlbridge
