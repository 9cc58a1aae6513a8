// One worksheet part written anew while the old one is read as a stream.
#include "sheet_rewriter.h"

#include "converter_errors.h"

#include <QString>

#include <algorithm>
#include <charconv>

namespace tolvik::xlbridge {

namespace {

using Kind = XmlStream::Kind;

void appendNumber(std::string& out, auto value) {
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A row number as an r attribute holds it; 0 when it holds none.
int rowNumberOf(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    int number = 0;
    // from_chars accepts neither leading blanks nor '+', hence the loop above; "7" gives 7, while
    // "" or "x" leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// The start tag with an r attribute put right after the element's name.
std::string withReference(std::string_view tag, std::string_view nameOfElement, std::string_view reference) {
    // The tag starts with '<' and the name: "<row spans=\"1:3\">" named "row" with reference "7"
    // becomes "<row r=\"7\" spans=\"1:3\">".
    const size_t afterName = 1 + nameOfElement.size();
    return std::string(tag.substr(0, afterName))
        .append(" r=\"")
        .append(reference)
        .append("\"")
        .append(tag.substr(afterName));
}

std::string prefixOfName(std::string_view name) {
    // "x:sheetData" gives "x:" and a name without prefix gives "", so new elements match the
    // sheet's own.
    const size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1));
}

bool isStartOrEmpty(const XmlStream::Piece& piece) { return piece.kind == Kind::Start || piece.kind == Kind::Empty; }

}  // namespace

SheetRewriter::SheetRewriter(XmlStream old, BlockRows& rows, SharedStrings& strings, CellStyles& styles,
                             std::optional<CellRange> block, std::optional<CellRange> written)
    : old_(std::move(old)), rows_(rows), strings_(strings), styles_(styles), block_(block), written_(written) {}

// blockPending_ tells whether the block has a current row; the true returned only means the read
// succeeded.
Result<bool> SheetRewriter::nextBlockRow() {
    Result<bool> more = rows_.next();
    if (!more) return more.error();
    blockPending_ = *more;
    return true;
}

Result<bool> SheetRewriter::next(std::string& out) {
    // Each call appends the next piece of the new part to out; false means the part is complete.
    switch (stage_) {
    case Stage::Head: {
        // The block's first row is read before the head, and the whole head is written in this one
        // call.
        if (Result<bool> first = nextBlockRow(); !first) return first.error();
        if (Result<void> head = writeHead(out); !head) return head.error();
        stage_ = Stage::Rows;
        return true;
    }
    case Stage::Rows: break;
    case Stage::Tail: {
        // After sheetData's end, every remaining piece is copied unchanged.
        XmlStream::Piece piece;
        Result<bool> read = old_.next(piece);
        if (!read) return read.error();
        if (!*read) {
            stage_ = Stage::Done;
            return false;
        }
        out += piece.raw;
        return true;
    }
    case Stage::Done: return false;
    }

    // Reads the next child of sheetData only when no old row is waiting and sheetData has not
    // ended; its end tag is kept, since new rows may still come before it.
    if (!oldRow_ && !oldRowsEnded_) {
        XmlStream::Piece piece;
        Result<bool> read = old_.next(piece);
        if (!read) return read.error();
        if (!*read) return old_.damaged("sheetData");
        if (piece.kind == Kind::End) {
            endOfRows_ = piece.raw;
            oldRowsEnded_ = true;
        } else if (isStartOrEmpty(piece) && localPart(piece.name) == "row") {
            if (Result<void> started = readRowStart(piece); !started) return started.error();
        } else if (isStartOrEmpty(piece)) {
            if (Result<void> copied = copyElement(out, piece.kind == Kind::Empty); !copied) return copied.error();
            return true;
        } else {
            out += piece.raw;
            return true;
        }
    }
    // Neither source has rows left: sheetData is closed and the rest of the part follows.
    if (!oldRow_ && !blockPending_) {
        out += endOfRows_;
        stage_ = Stage::Tail;
        return true;
    }
    // Old and block rows are merged by number: old rows 2 and 5 with block rows 3 to 5 give 2
    // copied, 3 and 4 new, 5 merged.
    if (oldRow_ && (!blockPending_ || oldRow_->number < rows_.row())) {
        if (Result<void> copied = copyOldRow(out); !copied) return copied.error();
        return true;
    }
    if (!oldRow_ || rows_.row() < oldRow_->number) {
        appendNewRow(out, rows_.values());
    } else if (Result<void> merged = mergeRow(out, rows_.values()); !merged) {
        return merged.error();
    }
    // The block row is used up here; copying an old row above leaves it pending.
    if (Result<bool> advanced = nextBlockRow(); !advanced) return advanced.error();
    return true;
}

// Everything before the first row, the used range widened over the cells written. Whether the
// sheet had rows is known only at its first row, so the head is held until then.
Result<void> SheetRewriter::writeHead(std::string& out) {
    std::string head;
    std::optional<std::pair<size_t, size_t>> dimension;  // where its tag stands in head
    bool hadRows = false;
    XmlStream::Piece piece;
    while (true) {
        Result<bool> read = old_.next(piece);
        if (!read) return read.error();
        if (!*read) return old_.damaged("sheetData");
        // depth() is taken after the piece: a start tag directly under worksheet leaves depth 2,
        // an empty element there leaves 1.
        const bool rootChild =
            (piece.kind == Kind::Start && old_.depth() == 2) || (piece.kind == Kind::Empty && old_.depth() == 1);
        // The root element, at depth 1 after its start tag or 0 when empty, must be worksheet.
        if (isStartOrEmpty(piece) && old_.depth() == (piece.kind == Kind::Start ? 1 : 0) &&
            localPart(piece.name) != "worksheet")
            return old_.damaged("worksheet");
        // The dimension tag's offset and length in head are noted, to be replaced once it is known
        // whether the sheet had rows.
        if (rootChild && localPart(piece.name) == "dimension") dimension.emplace(head.size(), piece.raw.size());
        if (!rootChild || localPart(piece.name) != "sheetData") {
            head += piece.raw;
            continue;
        }
        prefix_ = prefixOfName(piece.name);
        // A self-closing sheetData is opened by dropping "/>" and an end tag is made, so rows can
        // go between: "<x:sheetData/>" becomes "<x:sheetData>" and "</x:sheetData>".
        if (piece.kind == Kind::Empty) {
            head.append(piece.raw.substr(0, piece.raw.size() - 2)).append(">");
            endOfRows_ = "</" + std::string(piece.name) + ">";
            oldRowsEnded_ = true;
            break;
        }
        head += piece.raw;
        // The depth inside sheetData; the children of rows are one deeper.
        rowsDepth_ = old_.depth();
        // Blanks and comments before the first row stay in the head.
        while (true) {
            read = old_.next(piece);
            if (!read) return read.error();
            if (!*read) return old_.damaged("sheetData");
            if (!isStartOrEmpty(piece) && piece.kind != Kind::End) {
                head += piece.raw;
                continue;
            }
            if (piece.kind == Kind::End) {
                endOfRows_ = piece.raw;
                oldRowsEnded_ = true;
            } else if (localPart(piece.name) == "row") {
                hadRows = true;
                if (Result<void> started = readRowStart(piece); !started) return started.error();
            } else if (Result<void> copied = copyElement(head, piece.kind == Kind::Empty); !copied) {
                return copied.error();
            } else {
                continue;
            }
            break;
        }
        break;
    }
    // Widened as in SheetCells::text; without rows the old range is ignored.
    if (dimension && written_) {
        const std::string tag = head.substr(dimension->first, dimension->second);
        CellRange used = *written_;
        // An empty sheet's range says "A1" although nothing is there.
        const std::optional<std::string_view> before = attributeOf(tag, "ref");
        if (const auto range = before ? parseCellRange(*before) : std::nullopt; range && hadRows) {
            used.first = {std::min(used.first.row, range->first.row), std::min(used.first.column, range->first.column)};
            used.last = {std::max(used.last.row, range->last.row), std::max(used.last.column, range->last.column)};
        }
        // The rebuilt tag, with ref set to the used range, takes the old tag's place in head.
        head.replace(dimension->first, dimension->second, withAttributeValue(tag, "ref", rangeReference(used)));
    }
    out += head;
    return {};
}

// The element whose start was the last piece, passed on whole.
Result<void> SheetRewriter::copyElement(std::string& out, bool empty) {
    // From hold() to release() the stream keeps the text it reads, which is copied out as one
    // piece.
    old_.hold();
    const int inside = old_.depth();
    XmlStream::Piece piece;
    // Reads until the depth falls below the element's inside, that is, past its end tag; an empty
    // element needs no further reads.
    while (!empty && old_.depth() >= inside) {
        Result<bool> read = old_.next(piece);
        if (!read) return read.error();
        if (!*read) return old_.damaged("unexpected end of data");
    }
    out += old_.held();
    old_.release();
    return {};
}

Result<void> SheetRewriter::readRowStart(const XmlStream::Piece& piece) {
    OldRow row;
    const std::optional<std::string_view> number = attributeOf(piece.raw, "r");
    row.numbered = number.has_value();
    // A row without r follows the previous one; numbers must rise strictly and stay within
    // kSheetRows, and an unreadable r yields 0, which fails too.
    row.number = number ? rowNumberOf(*number) : previousRow_ + 1;
    if (row.number <= previousRow_ || row.number > kSheetRows) return old_.damaged("row");
    row.empty = piece.kind == Kind::Empty;
    row.tagLength = piece.raw.size();
    row.name = piece.name;
    previousRow_ = row.number;
    // The row's text stays held until it is passed on or rewritten, so its start tag and cells can
    // be cut out by offset.
    old_.hold();
    oldRow_ = std::move(row);
    return {};
}

// Reads the rest of the row, noting its cells.
Result<void> SheetRewriter::readRowToItsEnd() {
    cells_.clear();
    if (oldRow_->empty) return {};
    // Depth inside a row; direct children leave depth cellDepth + 1 after a start tag, or
    // cellDepth when empty.
    const int cellDepth = rowsDepth_ + 1;
    XmlStream::Piece piece;
    OldCell* cell = nullptr;
    int column = 0;
    while (true) {
        Result<bool> read = old_.next(piece);
        if (!read) return read.error();
        if (!*read) return old_.damaged("row");
        // Falling below cellDepth means the row's end tag was read.
        if (old_.depth() < cellDepth) return {};
        // Offsets into the held text, from which mergeRow cuts each cell.
        const size_t offset = static_cast<size_t>(piece.raw.data() - old_.held().data());
        const bool child = (piece.kind == Kind::Start && old_.depth() == cellDepth + 1) ||
                           (piece.kind == Kind::Empty && old_.depth() == cellDepth);
        if (child) {
            cell = nullptr;
            // Non-cell children reset cell so their contents are not taken for a cell's.
            if (localPart(piece.name) != "c") continue;
            cell = &cells_.emplace_back();
            cell->begin = offset;
            cell->tagEnd = offset + piece.raw.size();
            // A self-closing c ends with its tag; an open one gets its end when its end tag brings
            // the depth back to cellDepth.
            cell->end = cell->tagEnd;
            const std::optional<std::string_view> reference = attributeOf(piece.raw, "r");
            const auto address = reference ? parseCellReference(*reference) : std::nullopt;
            // A cell without a readable r takes the column after the previous cell's.
            column = address ? address->column : column + 1;
            cell->column = column;
            cell->addressed = address.has_value();
            if (const auto style = attributeOf(piece.raw, "s")) cell->style = *style;
            continue;
        }
        if (cell == nullptr) continue;
        if (piece.kind == Kind::End && old_.depth() == cellDepth) cell->end = offset + piece.raw.size();
        // A shared formula's ref is noted for checkSharedFormulas.
        if (isStartOrEmpty(piece) && localPart(piece.name) == "f" && attributeOf(piece.raw, "t") == "shared")
            if (const auto range = attributeOf(piece.raw, "ref")) cell->sharedRange = *range;
    }
}

Result<void> SheetRewriter::copyOldRow(std::string& out) {
    if (Result<void> read = readRowToItsEnd(); !read) return read.error();
    passOldRow(out);
    return {};
}

// The row read, as it was but for a row number it lacked: rows are put between its rows.
void SheetRewriter::passOldRow(std::string& out) {
    const std::string_view text = old_.held();
    if (oldRow_->numbered) {
        out += text;
    } else {
        char number[16];
        const std::string_view reference(number, std::to_chars(number, number + sizeof number, oldRow_->number).ptr);
        out += withReference(text.substr(0, oldRow_->tagLength), oldRow_->name, reference);
        out += text.substr(oldRow_->tagLength);
    }
    // Releasing ends the hold; resetting oldRow_ makes next() read the following row.
    old_.release();
    oldRow_.reset();
}

Result<void> SheetRewriter::checkSharedFormulas() const {
    if (!block_) return {};
    const std::string_view text = old_.held();
    for (const OldCell& cell : cells_) {
        // Only cells with a shared formula ref are checked, by the same rule as
        // SheetCells::checkSharedFormulas.
        if (cell.sharedRange.empty()) continue;
        const std::string_view tag = text.substr(cell.begin, cell.tagEnd - cell.begin);
        const std::optional<std::string_view> reference = attributeOf(tag, "r");
        const auto address = reference ? parseCellReference(*reference) : std::nullopt;
        const auto shared = parseCellRange(cell.sharedRange);
        if (!address || !shared || !block_->contains(CellRange{*address, *address}) || block_->contains(*shared))
            continue;
        return sharedFormulaInBlock(QString::fromStdString(rangeReference(*block_)),
                                    QString::fromUtf8(reference->data(), static_cast<qsizetype>(reference->size())),
                                    QString::fromStdString(cell.sharedRange));
    }
    return {};
}

std::string SheetRewriter::startTagOfRow() const {
    const std::string_view tag = old_.held().substr(0, oldRow_->tagLength);
    // spans is dropped since written cells may fall outside it; a self-closing row is opened,
    // since cells may now go inside.
    std::string start = withoutAttribute(tag, "spans");
    if (oldRow_->empty) start.replace(start.size() - 2, 2, ">");
    if (oldRow_->numbered) return start;
    char number[16];
    return withReference(start, oldRow_->name,
                         std::string_view(number, std::to_chars(number, number + sizeof number, oldRow_->number).ptr));
}

// Columns are written left to right, so the first old cell at or past the column is both the cell
// to change and the place to put a new one in front of.
Result<void> SheetRewriter::mergeRow(std::string& out, std::span<const CellValue> values) {
    if (Result<void> read = readRowToItsEnd(); !read) return read.error();
    if (Result<void> safe = checkSharedFormulas(); !safe) return safe.error();
    // With no values the row passes unchanged, but only after the shared-formula check.
    if (values.empty()) {
        passOldRow(out);
        return {};
    }

    const std::string_view text = old_.held();
    const auto copyCell = [&](const OldCell& cell) {
        // A cell with its own r is copied as is; one without gets r for its computed column, since
        // cells put before it would otherwise shift it.
        if (cell.addressed) {
            content_ += text.substr(cell.begin, cell.end - cell.begin);
            return;
        }
        const std::string_view tag = text.substr(cell.begin, cell.tagEnd - cell.begin);
        // The element name runs from after '<' to the first blank, '/' or '>'.
        const std::string_view name = tag.substr(1, std::min(tag.find_first_of(" \t\r\n/>", 1), tag.size()) - 1);
        content_ += withReference(withoutAttribute(tag, "r"), name, cellReference(oldRow_->number, cell.column));
        content_ += text.substr(cell.tagEnd, cell.end - cell.tagEnd);
    };
    content_.clear();
    size_t next = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const int column = rows_.firstColumn() + static_cast<int>(i);
        // Old cells left of the column are copied; one at the column gives appendCell its style
        // and is replaced: old B and D with values for C and D give B copied, C new, D replaced.
        for (; next < cells_.size() && cells_[next].column < column; ++next) copyCell(cells_[next]);
        const bool present = next < cells_.size() && cells_[next].column == column;
        appendCell(content_, column, present ? &cells_[next] : nullptr, values[i]);
        if (present) ++next;
    }
    for (; next < cells_.size(); ++next) copyCell(cells_[next]);
    // What else the row held (its extensions) follows its cells.
    size_t at = oldRow_->tagLength;
    for (const OldCell& cell : cells_) {
        const std::string_view between = text.substr(at, cell.begin - at);
        // Only text between cells that holds '<' (an element or comment) is kept; runs of blanks
        // are dropped.
        if (between.find('<') != std::string_view::npos) content_ += between;
        at = cell.end;
    }
    if (!oldRow_->empty) {
        // The rest runs up to the '<' of the row's end tag.
        const std::string_view rest = text.substr(at, text.rfind('<') - at);
        if (rest.find('<') != std::string_view::npos) content_ += rest;
    }

    const std::string start = startTagOfRow();
    // The row is dropped when it has neither cells nor other content and its start tag holds no
    // more than one attribute, as when only r is left.
    if (!content_.empty() || attributeCount(start) > 1) {
        out += start;
        out += content_;
        out += "</";
        out += oldRow_->name;
        out += '>';
    }
    old_.release();
    oldRow_.reset();
    return {};
}

int SheetRewriter::newCellDateStyle(DateKind kind) {
    int& style = newCellDateStyles_[static_cast<size_t>(kind)];
    // Cached per kind; -1 until first asked, derived from style 0 since new cells have no format.
    if (style < 0) style = styles_.dateStyle(0, kind);
    return style;
}

void SheetRewriter::appendCell(std::string& out, int column, const OldCell* old, const CellValue& value) {
    const bool styled = old != nullptr && !old->style.empty();
    // An empty value writes nothing unless the old cell had a format, which then stays as an empty
    // cell "<c r=".." s=".."/>".
    if (std::holds_alternative<EmptyCell>(value) && !styled) return;
    out += '<';
    out += prefix_;
    out += "c r=\"";
    appendCellReference(out, rows_.row(), column);
    out += '"';
    if (const auto* date = std::get_if<DateCell>(&value)) {
        out += " s=\"";
        // A date takes a date style derived from the old cell's format, or the cached one for new
        // cells.
        appendNumber(out,
                     styled ? styles_.dateStyle(rowNumberOf(old->style), date->kind) : newCellDateStyle(date->kind));
        out += '"';
    } else if (styled) {
        out += " s=\"";
        out += old->style;
        out += '"';
    }
    // t="s" marks the value as an index into the shared string table.
    if (std::holds_alternative<TextCell>(value)) out += " t=\"s\"";
    if (std::holds_alternative<EmptyCell>(value)) {
        out += "/>";
        return;
    }
    out += "><";
    out += prefix_;
    out += "v>";
    if (const auto* plain = std::get_if<NumberCell>(&value))
        out += plain->text;
    else if (const auto* date = std::get_if<DateCell>(&value))
        appendNumber(out, date->serial);
    else
        appendNumber(out, strings_.indexOf(std::get<TextCell>(value).text));
    out += "</";
    out += prefix_;
    out += "v></";
    out += prefix_;
    out += "c>";
}

// A row the sheet did not have; nothing when every value is empty.
void SheetRewriter::appendNewRow(std::string& out, std::span<const CellValue> values) {
    if (std::all_of(values.begin(), values.end(),
                    [](const CellValue& value) { return std::holds_alternative<EmptyCell>(value); }))
        return;
    out += '<';
    out += prefix_;
    out += "row r=\"";
    appendNumber(out, rows_.row());
    out += "\">";
    for (size_t i = 0; i < values.size(); ++i)
        appendCell(out, rows_.firstColumn() + static_cast<int>(i), nullptr, values[i]);
    out += "</";
    out += prefix_;
    out += "row>";
}

}  // namespace tolvik::xlbridge
