// The cells of one worksheet part, changed in place.
#include "sheet_cells.h"

#include "cell_ref.h"
#include "converter_errors.h"
#include "xml_part.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <vector>

namespace tolvik::xlbridge {

namespace {

// Reports the part's name and what in it was wrong as a damaged workbook.
Error damaged(const std::string& partName, const char* what) {
    return workbookDamaged(QStringLiteral("%1: %2").arg(QString::fromStdString(partName), QString::fromUtf8(what)));
}

// Keeps a cell's address and format, drops its value, formula, type and the rest.
void emptyCell(pugi::xml_node cell) {
    cell.remove_children();
    // The next attribute is taken before removing the current one, whose handle is invalid
    // afterwards.
    for (pugi::xml_attribute attribute = cell.first_attribute(); attribute;) {
        const pugi::xml_attribute next = attribute.next_attribute();
        const std::string_view name = attribute.name();
        if (name != "r" && name != "s") cell.remove_attribute(attribute);
        attribute = next;
    }
}

void setValue(pugi::xml_node cell, std::string_view text) {
    appendElement(cell, "v").text().set(text.data(), text.size());
}

// to_chars without a format gives the shortest text that reads back as the same double.
std::string numberText(double number) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return std::string(text, end);
}

// Gives every cell of the row its reference, as the converter inserts between them.
std::vector<std::pair<int, pugi::xml_node>> cellsOf(pugi::xml_node row, int rowNumber) {
    std::vector<std::pair<int, pugi::xml_node>> cells;
    int column = 0;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
        if (cell.type() != pugi::node_element || localName(cell) != "c") continue;
        // A cell without a readable r sits one column past the cell before it (column 1 for the
        // first) and is given that r, so cells inserted before it do not move it.
        const auto address = parseCellReference(cell.attribute("r").value());
        column = address ? address->column : column + 1;
        if (!address) {
            pugi::xml_attribute reference = cell.attribute("r");
            if (!reference) reference = cell.prepend_attribute("r");
            reference = cellReference(rowNumber, column).c_str();
        }
        cells.emplace_back(column, cell);
    }
    return cells;
}

}  // namespace

Result<void> SheetCells::load(const std::string& bytes, const std::string& partName) {
    if (Result<void> loaded = loadXml(document_, bytes, partName); !loaded) return loaded;
    // The root must be worksheet and hold sheetData; otherwise the part is reported damaged.
    if (localName(document_.document_element()) != "worksheet") return damaged(partName, "worksheet");
    sheetData_ = childNamed(document_.document_element(), "sheetData");
    if (!sheetData_) return damaged(partName, "sheetData");
    int previous = 0;
    for (pugi::xml_node row = sheetData_.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || localName(row) != "row") continue;
        pugi::xml_attribute number = row.attribute("r");
        // A row without r follows the previous one; rows must rise strictly and stay within
        // kSheetRows, so r="3" after r="5" is refused, as is an unreadable r (0).
        const int rowNumber = number ? number.as_int() : previous + 1;
        if (rowNumber <= previous || rowNumber > kSheetRows) return damaged(partName, "row");
        // Writing the computed r keeps the row's number once rows are inserted before it.
        if (!number) row.prepend_attribute("r") = rowNumber;
        // Rows arrive in ascending order, so each goes at the map's end.
        rows_.emplace_hint(rows_.end(), rowNumber, row);
        previous = rowNumber;
    }
    // Taken before any row is added, for the used range in text().
    hadRows_ = !rows_.empty();
    prefix_ = prefixOf(sheetData_);
    return {};
}

pugi::xml_node SheetCells::rowAt(int row) {
    // A missing row is inserted before the first row numbered above it, or at the end, so document
    // order follows row numbers.
    const auto next = rows_.lower_bound(row);
    if (next != rows_.end() && next->first == row) return next->second;
    pugi::xml_node created = insertElementBefore(sheetData_, "row", next == rows_.end() ? pugi::xml_node() : next->second);
    created.append_attribute("r") = row;
    rows_.emplace_hint(next, row, created);
    return created;
}

void SheetCells::writeRow(int rowNumber, int firstColumn, std::span<const CellValue> values) {
    if (values.empty()) return;
    pugi::xml_node row = rowAt(rowNumber);
    // The columns the row's cells cover are a hint the written cells may falsify.
    row.remove_attribute("spans");
    // Columns are written left to right, so the first existing cell at or past the column is
    // both the cell to change and the place to insert in front of.
    const std::vector<std::pair<int, pugi::xml_node>> cells = cellsOf(row, rowNumber);
    size_t next = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const int column = firstColumn + static_cast<int>(i);
        while (next < cells.size() && cells[next].first < column) ++next;
        if (next < cells.size() && cells[next].first == column) {
            put(row, cells[next].second, {}, rowNumber, column, values[i]);
            ++next;
        } else {
            // No cell at this column: the new one goes before the next existing cell, or last when
            // there is none.
            put(row, {}, next < cells.size() ? cells[next].second : pugi::xml_node(), rowNumber, column, values[i]);
        }
    }
    // A row left with no children and no attribute beyond r is removed from both the tree and the
    // map, so isBelowTheSheet and rowAt no longer see it.
    if (!row.first_child() && !row.first_attribute().next_attribute()) {
        row.parent().remove_child(row);
        rows_.erase(rowNumber);
    }
}

int SheetCells::newCellDateStyle(DateKind kind) {
    int& style = newCellDateStyles_[static_cast<size_t>(kind)];
    // -1 means not asked yet; new cells have no format, so the date style is derived from style 0,
    // once per kind.
    if (style < 0) style = styles_.dateStyle(0, kind);
    return style;
}

void SheetCells::appendRow(std::string& text, int rowNumber, int firstColumn, std::span<const CellValue> values) {
    if (std::all_of(values.begin(), values.end(), [](const CellValue& value) { return std::holds_alternative<EmptyCell>(value); }))
        return;
    const auto number = [&](auto value) {
        char digits[32];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    text += '<';
    text += prefix_;
    text += "row r=\"";
    number(rowNumber);
    text += "\">";
    for (size_t i = 0; i < values.size(); ++i) {
        const CellValue& value = values[i];
        // Empty values give no cell at all, leaving a gap in the columns.
        if (std::holds_alternative<EmptyCell>(value)) continue;
        text += '<';
        text += prefix_;
        text += "c r=\"";
        appendCellReference(text, rowNumber, firstColumn + static_cast<int>(i));
        text += '"';
        // Dates take a style, text a shared string index with t="s", and numbers their text as
        // given.
        if (const auto* date = std::get_if<DateCell>(&value)) {
            text += " s=\"";
            number(newCellDateStyle(date->kind));
            text += '"';
        } else if (std::holds_alternative<TextCell>(value)) {
            text += " t=\"s\"";
        }
        text += "><";
        text += prefix_;
        text += "v>";
        if (const auto* plain = std::get_if<NumberCell>(&value))
            text += plain->text;
        else if (const auto* date = std::get_if<DateCell>(&value))
            number(date->serial);
        else
            number(strings_.indexOf(std::get<TextCell>(value).text));
        text += "</";
        text += prefix_;
        text += "v></";
        text += prefix_;
        text += "c>";
    }
    text += "</";
    text += prefix_;
    text += "row>";
}

void SheetCells::put(pugi::xml_node row, pugi::xml_node cell, pugi::xml_node before, int rowNumber, int column,
                     const CellValue& value) {
    // An empty value removes a cell with no format, keeps a formatted one as an empty cell, and
    // does nothing where there was no cell.
    if (std::holds_alternative<EmptyCell>(value)) {
        if (!cell) return;
        if (cell.attribute("s"))
            emptyCell(cell);
        else
            row.remove_child(cell);
        return;
    }
    if (cell) {
        // An existing cell is cleared first, so an old formula, type or inline string cannot stay
        // beside the new value.
        emptyCell(cell);
    } else {
        cell = insertElementBefore(row, "c", before);
        cell.append_attribute("r") = cellReference(rowNumber, column).c_str();
    }
    if (const auto* number = std::get_if<NumberCell>(&value)) {
        setValue(cell, number->text);
    } else if (const auto* date = std::get_if<DateCell>(&value)) {
        pugi::xml_attribute style = cell.attribute("s");
        // CellStyles derives the date style from the cell's current style (0 when it has none) and
        // the kind of date.
        const int dated = styles_.dateStyle(style.as_int(), date->kind);
        if (!style) style = cell.append_attribute("s");
        style = dated;
        setValue(cell, numberText(date->serial));
    } else if (const auto* text = std::get_if<TextCell>(&value)) {
        cell.append_attribute("t") = "s";
        setValue(cell, std::to_string(strings_.indexOf(text->text)));
    }
}

Result<void> SheetCells::checkSharedFormulas(const CellRange& block) const {
    for (auto row = rows_.lower_bound(block.first.row); row != rows_.end() && row->first <= block.last.row; ++row) {
        for (pugi::xml_node cell = row->second.first_child(); cell; cell = cell.next_sibling()) {
            const pugi::xml_node formula = childNamed(cell, "f");
            // Only f elements marked shared count; a cell without a readable r or ref is passed
            // over.
            if (std::string_view(formula.attribute("t").value()) != "shared") continue;
            const auto address = parseCellReference(cell.attribute("r").value());
            const auto shared = parseCellRange(formula.attribute("ref").value());
            // Refused when the cell is inside the block but the range sharing its formula is not
            // wholly inside: block A1:B2 with ref A1:A10 fails, with ref A1:B2 it passes.
            if (!address || !shared || !block.contains(CellRange{*address, *address}) || block.contains(*shared))
                continue;
            return sharedFormulaInBlock(QString::fromStdString(rangeReference(block)),
                                        QString::fromUtf8(cell.attribute("r").value()),
                                        QString::fromUtf8(formula.attribute("ref").value()));
        }
    }
    return {};
}

SheetCells::Text SheetCells::text(const std::optional<CellRange>& written, bool rowsFollow) {
    pugi::xml_node dimension = childNamed(document_.document_element(), "dimension");
    if (dimension && written) {
        CellRange used = *written;
        // An empty sheet's range says "A1" although nothing is there.
        if (const auto before = parseCellRange(dimension.attribute("ref").value()); before && hadRows_) {
            used.first = {std::min(used.first.row, before->first.row), std::min(used.first.column, before->first.column)};
            used.last = {std::max(used.last.row, before->last.row), std::max(used.last.column, before->last.column)};
        }
        dimension.attribute("ref").set_value(rangeReference(used).c_str());
    }
    if (!rowsFollow) return Text{xmlText(document_), {}};
    // The new rows follow the sheet's last row, where a marker stands in for them.
    static constexpr std::string_view kMarker = "xlbridge: rows below the sheet";
    // The marker is appended as sheetData's last child, serialized and removed again; head is the
    // text before it, tail the text after it, starting with sheetData's end tag.
    pugi::xml_node marker = sheetData_.append_child(pugi::node_comment);
    marker.set_value(kMarker.data());
    Text parts{xmlText(document_), {}};
    sheetData_.remove_child(marker);
    const std::string markerText = "<!--" + std::string(kMarker) + "-->";
    const size_t at = parts.head.rfind(markerText);
    parts.tail = parts.head.substr(at + markerText.size());
    parts.head.resize(at);
    return parts;
}

}  // namespace tolvik::xlbridge
