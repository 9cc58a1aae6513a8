// One worksheet part written anew while the old one is read as a stream, so that a sheet of any
// size Excel holds is changed in flat memory: the old rows pass through as they were, the block's
// rows are merged into the rows they fall on or put between them.
#pragma once

#include "block_rows.h"
#include "cell_ref.h"
#include "cell_styles.h"
#include "cell_value.h"
#include "shared_strings.h"
#include "xml_stream.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvik::xlbridge {

class SheetRewriter {
public:
    // block: the cells the converter may change, checked for formulas shared beyond it; written:
    // the cells written, by which the sheet's used range widens.
    SheetRewriter(XmlStream old, BlockRows& rows, SharedStrings& strings, CellStyles& styles,
                  std::optional<CellRange> block, std::optional<CellRange> written);
    SheetRewriter(const SheetRewriter&) = delete;
    SheetRewriter& operator=(const SheetRewriter&) = delete;

    // Appends the next piece of the new part to out; false once the part is complete.
    //
    // A row the block falls on keeps everything it had: a written cell keeps its format and takes
    // the new value; an empty value clears the cell's content (its format stays); a cell left
    // without content or format goes, and so does a row left without cells or attributes. Refuses
    // a block that holds the cell carrying a formula other cells outside the block share: writing
    // it would leave them with a formula that is nowhere.
    Result<bool> next(std::string& out);

private:
    struct OldRow {
        int number = 0;
        bool numbered = false;  // it has its r attribute
        bool empty = false;     // <row .../>
        size_t tagLength = 0;   // of its start tag, at the start of the held text
        std::string name;
    };
    struct OldCell {
        int column = 0;
        size_t begin = 0;  // in the row's held text
        size_t tagEnd = 0;
        size_t end = 0;
        bool addressed = false;   // its r attribute names a cell
        std::string style;        // its s attribute, empty when it has none
        std::string sharedRange;  // the ref of the formula it shares with others
    };

    Result<void> writeHead(std::string& out);
    Result<void> copyElement(std::string& out, bool empty);
    Result<void> readRowStart(const XmlStream::Piece& piece);
    Result<void> readRowToItsEnd();
    Result<void> copyOldRow(std::string& out);
    void passOldRow(std::string& out);
    Result<void> mergeRow(std::string& out, std::span<const CellValue> values);
    Result<void> checkSharedFormulas() const;
    void appendNewRow(std::string& out, std::span<const CellValue> values);
    void appendCell(std::string& out, int column, const OldCell* old, const CellValue& value);
    std::string startTagOfRow() const;
    int newCellDateStyle(DateKind kind);
    Result<bool> nextBlockRow();

    enum class Stage { Head, Rows, Tail, Done };

    XmlStream old_;
    BlockRows& rows_;
    SharedStrings& strings_;
    CellStyles& styles_;
    const std::optional<CellRange> block_;
    const std::optional<CellRange> written_;
    Stage stage_ = Stage::Head;
    std::string prefix_;  // of the sheet's elements
    int rowsDepth_ = 0;   // of the rows, inside sheetData
    bool blockPending_ = false;
    std::optional<OldRow> oldRow_;
    bool oldRowsEnded_ = false;
    std::string endOfRows_;  // sheetData's end tag
    int previousRow_ = 0;
    std::vector<OldCell> cells_;
    std::string content_;
    std::array<int, 3> newCellDateStyles_{-1, -1, -1};  // by DateKind
};

}  // namespace tolvik::xlbridge
