// The CSV file as the program writes it, read into rows of values.
#pragma once

#include "common/result.h"

#include <QString>

#include <cstdint>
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

// How many lines the file holds and how many values the widest has.
struct CsvShape {
    std::int64_t rows = 0;
    int widest = 0;
    int widestOfFirst = 0;  // of the first lines, as many as measure() was asked for
};

// The file read a batch of lines at a time, in memory bounded whatever its size: UTF-8 when
// it starts with a byte order mark, Shift-JIS (CP932) otherwise. Both keep the bytes of
// commas, quotes and line ends out of their other characters, so lines are found in the
// bytes before they are decoded.
class CsvFile {
public:
    // The longest line read, quoted line breaks included: no file the program writes comes
    // near it, so a longer one is no CSV file of its.
    static constexpr std::int64_t kLongestLine = std::int64_t{64} << 20;

    // Only a regular file: a pipe would wait for a writer, a device never ends.
    static Result<CsvFile> open(const QString& path);

    CsvFile(CsvFile&&) noexcept;
    CsvFile& operator=(CsvFile&&) noexcept;
    ~CsvFile();

    // Reads the whole file for its shape; widestOfFirst counts the first firstLines lines
    // (all when 0). Reading starts from the beginning again afterwards.
    Result<CsvShape> measure(std::int64_t firstLines);

    // The next lines, decoded; none at the end of the file.
    Result<std::vector<CsvRow>> nextRows();

private:
    explicit CsvFile(const QString& path, int fd);
    Result<void> rewind();
    // Reads more of the file behind what is buffered; false at its end.
    Result<bool> readMore();
    // The end of the lines buffered whole from at on (at least one, unless the file ended),
    // and how many: each calls lineDone with its number of values.
    template <class LineDone>
    Result<size_t> wholeLines(size_t at, size_t wanted, LineDone lineDone);

    QString path_;
    int fd_ = -1;
    bool utf8_ = false;
    std::string buffer_;
    size_t at_ = 0;  // in buffer_, of the next line
    bool atEnd_ = false;
    bool quotesNeverClose_ = false;
    std::int64_t lineNumber_ = 0;  // of the line before at_
};

}  // namespace tolvik::xlbridge
