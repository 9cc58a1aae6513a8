// Cell addresses of a worksheet: the sheet's size and "A1" references.
#include "cell_ref.h"

#include <algorithm>
#include <charconv>

namespace tolvik::xlbridge {

void appendCellReference(std::string& text, int row, int column) {
    char letters[4];
    int count = 0;
    // Letters come out last first, in bijective base 26: for column 28, n=28 gives 'B', then n=1
    // gives 'A', which is written reversed as "AB". Four letters are enough for column 16384,
    // "XFD".
    for (int n = column; n > 0 && count < 4; n = (n - 1) / 26) letters[count++] = static_cast<char>('A' + (n - 1) % 26);
    while (count > 0) text += letters[--count];
    char digits[12];
    // Twelve characters hold any int, its sign included.
    text.append(digits, std::to_chars(digits, digits + sizeof digits, row).ptr);
}

std::string cellReference(int row, int column) {
    std::string reference;
    appendCellReference(reference, row, column);
    return reference;
}

std::optional<CellAddress> parseCellReference(std::string_view reference) {
    CellAddress address{0, 0};
    size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
        address.column = address.column * 26 + (reference[i] - 'A' + 1);
        // The column is checked after each letter, so a long run of letters stops before the sum
        // can overflow.
        if (address.column > kSheetColumns) return std::nullopt;
    }
    // A reference fails when it has no letters, no digits or a leading zero, so "A", "1A", "A0",
    // "A01", "$A$1" and lower case all fail.
    if (i == 0 || i == reference.size() || reference[i] == '0') return std::nullopt;
    for (; i < reference.size(); ++i) {
        if (reference[i] < '0' || reference[i] > '9') return std::nullopt;
        address.row = address.row * 10 + (reference[i] - '0');
        if (address.row > kSheetRows) return std::nullopt;
    }
    return address;
}

std::optional<CellRange> parseCellRange(std::string_view range) {
    const size_t colon = range.find(':');
    const auto first = parseCellReference(range.substr(0, colon));
    // Without a colon, the range is the single cell, with first and last the same.
    const auto last = colon == std::string_view::npos ? first : parseCellReference(range.substr(colon + 1));
    if (!first || !last) return std::nullopt;
    return CellRange{*first, *last};
}

std::string rangeReference(const CellRange& range) {
    // Both ends are always written, so a single cell comes out as "B2:B2".
    return cellReference(range.first.row, range.first.column) + ":" + cellReference(range.last.row, range.last.column);
}

}  // namespace tolvik::xlbridge
