// The CSV file as the program writes it, read into rows of values.
#pragma once

#include "common/result.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace tolvik::xlbridge {

struct CsvField {
    std::string text;     // UTF-8, line breaks inside a value as LF
    bool quoted = false;  // written between double quotes: text whatever it looks like
};

using CsvRow = std::vector<CsvField>;

// Reads values separated by commas, lines ended by CR LF or LF. A value that starts with a
// double quote ends at a double quote followed by a comma or a line end, and may span lines;
// double quotes inside it stand as they are, since the program does not double them. A value
// opened by a quote that never closes is read as an unquoted one.
std::vector<CsvRow> parseCsv(std::string_view utf8);

// Reads the file: UTF-8 when it starts with a byte order mark, Shift-JIS (CP932) otherwise.
Result<std::vector<CsvRow>> readCsvFile(const QString& path);

}  // namespace tolvik::xlbridge
