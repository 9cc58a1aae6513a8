// What a CSV value becomes in a cell: a number, a date, text, or nothing.
#pragma once

#include "csv_text.h"

#include <string_view>
#include <variant>

namespace tolvik::xlbridge {

struct EmptyCell {};

// The value's own text, which is already a number as the workbook writes it.
struct NumberCell {
    std::string_view text;
};

enum class DateKind { Date, DateTime, Time };

// Days since the spreadsheet's day 0, the fraction being the time of day.
struct DateCell {
    double serial;
    DateKind kind;
};

struct TextCell {
    std::string_view text;
    bool shortened = false;  // cut to the characters a cell holds
};

// The most characters (UTF-16 units) a cell's text may have.
constexpr int kCellTextLimit = 32767;

using CellValue = std::variant<EmptyCell, NumberCell, DateCell, TextCell>;

// Empty text is an empty cell. A date as the program writes one ("2024/01/31",
// "2024/01/31 9:05:00", "9:05:00") is a date, quoted or not. An unquoted decimal number
// ("-12.5", "3E+20") is a number, unless it has a leading zero ("007") or more digits than
// the spreadsheet keeps (15), which would change it. Everything else is text, cut after the
// characters a cell holds.
CellValue cellValueOf(const CsvField& field);

}  // namespace tolvik::xlbridge
