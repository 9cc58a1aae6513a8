// The benchmark's peer for XLBRIDGE.EXE: the same CSV file into a new workbook with
// libxlsxwriter in its constant-memory mode, doing the same work per value (CP932 to UTF-8,
// unquoted numbers as numbers, dates as dates with a date format, the rest as text).
//
//   xlsxwriter_peer CSV BOOK
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <iconv.h>

namespace {

// Field text stays in CP932 bytes until main writes it as a string. The quoted flag lets main keep
// a quoted value such as "3" as text instead of a number.
struct Field {
    std::string text;
    bool quoted = false;
};

// One CSV line as the program writes it (CR LF ends it outside quotes); false at the end.
bool readLine(std::FILE* file, std::vector<Field>& fields) {
    fields.clear();
    // False is returned only when the very first read hits the end of the file. So a file that
    // ends in CR LF gives no empty last row.
    int c = std::fgetc(file);
    if (c == EOF) return false;
    Field field;
    bool inQuotes = false;
    for (; c != EOF; c = std::fgetc(file)) {
        if (inQuotes) {
            if (c != '"') {
                field.text += static_cast<char>(c);
                continue;
            }
            // A quote inside quotes is checked against the next character. A doubled quote adds
            // one literal quote. Anything else closes the quoting, and that character, such as the
            // comma after the field, goes through the unquoted branches below.
            const int following = std::fgetc(file);
            if (following == '"') {
                field.text += '"';
                continue;
            }
            inQuotes = false;
            c = following;
        }
        // A quote opens quoting only while the field is still empty. A quote further into an
        // unquoted field is kept as text.
        if (c == '"' && field.text.empty()) {
            inQuotes = field.quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field = Field();
        } else if (c == '\n') {
            break;
        } else if (c != '\r' && c != EOF) {
            // Outside quotes a CR is dropped, so CR LF ends a line with no trailing CR in the last
            // field. Inside quotes a CR is kept.
            field.text += static_cast<char>(c);
        }
        // The end of the file can arrive as the character after a closing quote. Breaking here
        // stops the loop's increment from reading again past it.
        if (c == EOF) break;
    }
    // The last field is always pushed. "a,b\r\n" gives two fields, and "a,\r\n" gives an empty
    // second field.
    fields.push_back(std::move(field));
    return true;
}

std::string utf8(iconv_t converter, const std::string& cp932) {
    std::string out(cp932.size() * 3 / 2 + 4, '\0');
    char* in = const_cast<char*>(cp932.data());
    size_t inLeft = cp932.size();
    char* at = out.data();
    size_t outLeft = out.size();
    iconv(converter, &in, &inLeft, &at, &outLeft);
    // A single iconv call converts what fits in the buffer, and the string is then cut to the
    // bytes actually written.
    out.resize(out.size() - outLeft);
    return out;
}

bool isNumber(const std::string& text) {
    // The empty check is needed. For "" strtod leaves end at the start, which already points at
    // '\0', so the test below would pass.
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // The whole text must be read as a number: "12.5" passes, "12a" does not.
    return *end == '\0';
}

// "2024/01/31" or "2024/01/31 9:05:00".
bool parseDate(const std::string& text, lxw_datetime& date) {
    int hour = 0, minute = 0, second = 0;
    const int read =
        std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &date.year, &date.month, &date.day, &hour, &minute, &second);
    // sscanf returns 3 for a date alone and 6 for a date with a time. Any other count, such as
    // "9:05" cut after the hour, is not a date. For a date alone the time stays 0:00:00.
    if (read != 3 && read != 6) return false;
    date.hour = hour;
    date.min = minute;
    date.sec = second;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit 2 means a wrong argument count, and exit 1 means the CSV could not be opened.
    if (argc != 3) return 2;
    std::FILE* csv = std::fopen(argv[1], "rb");
    if (csv == nullptr) return 1;
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes each row once a later row is written. The loop
    // therefore writes row by row, left to right.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(argv[2], &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy/mm/dd h:mm:ss");
    iconv_t converter = iconv_open("UTF-8", "CP932");

    std::vector<Field> fields;
    // The header line is row 0 and is written as strings like any other text.
    for (lxw_row_t row = 0; readLine(csv, fields); ++row) {
        for (lxw_col_t column = 0; column < fields.size(); ++column) {
            const Field& field = fields[column];
            lxw_datetime date{};
            // An empty field is skipped and leaves its cell blank.
            if (field.text.empty()) continue;
            // Cases are tried in order: unquoted numeric text becomes a number, then a date
            // (quoted or not) gets the date format, and everything else is converted to UTF-8 and
            // written as text.
            if (!field.quoted && isNumber(field.text))
                worksheet_write_number(sheet, row, column, std::strtod(field.text.c_str(), nullptr), nullptr);
            else if (parseDate(field.text, date))
                worksheet_write_datetime(sheet, row, column, &date, dateFormat);
            else
                worksheet_write_string(sheet, row, column, utf8(converter, field.text).c_str(), nullptr);
        }
    }
    iconv_close(converter);
    std::fclose(csv);
    // The workbook file is written by workbook_close, so the exit code reflects only that step.
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
