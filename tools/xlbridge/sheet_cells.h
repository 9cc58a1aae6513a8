// The cells of one worksheet part, changed in place: rows and cells that are not written keep
// everything they had; a written cell keeps its format and takes the new value.
#pragma once

#include "cell_ref.h"
#include "cell_styles.h"
#include "cell_value.h"
#include "shared_strings.h"

#include <pugixml.hpp>

#include <map>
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

    // Puts the values into the row from firstColumn on; rows are written top to bottom. An empty value clears the cell's
    // content (its format stays); a cell left without content or format goes.
    void writeRow(int row, int firstColumn, std::span<const CellValue> values);

    // The part's text, its used range widened over the cells written.
    std::string xml();

private:
    pugi::xml_node rowAt(int row);
    void startNewRows();
    void moveNewRowsToText();
    void put(pugi::xml_node row, pugi::xml_node cell, pugi::xml_node before, int rowNumber, int column,
             const CellValue& value);

    SharedStrings& strings_;
    CellStyles& styles_;
    pugi::xml_document document_;
    pugi::xml_node sheetData_;
    std::map<int, pugi::xml_node> rows_;
    bool hadRows_ = false;
    // Rows below the sheet's last row: the latest in a tree of their own, the others as text.
    pugi::xml_document newRowsDocument_;
    pugi::xml_node newRows_;
    int newRowCount_ = 0;
    std::string newRowsText_;
    int firstRow_ = 0, lastRow_ = 0, firstColumn_ = 0, lastColumn_ = 0;  // of what was written
};

}  // namespace tolvik::xlbridge
