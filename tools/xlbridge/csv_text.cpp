// The CSV file as the program writes it, read into rows of values.
#include "csv_text.h"

#include "converter_errors.h"

#include "common/codepage.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvik::xlbridge {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// What is read from the file at a time, and about how much one batch of lines holds.
constexpr size_t kReadPiece = size_t{1} << 20;
constexpr size_t kBatchBytes = size_t{1} << 20;
constexpr size_t kUndetermined = std::string_view::npos - 1;

// Whether a line ends at at: 1 yes, 0 no, -1 when the text stops too soon to tell.
int lineEndAt(std::string_view text, size_t at, bool textIsWhole) {
    if (at == text.size()) return textIsWhole ? 1 : -1;
    if (text[at] == '\n') return 1;
    if (text[at] != '\r') return 0;
    if (at + 1 == text.size()) return textIsWhole ? 0 : -1;
    return text[at + 1] == '\n' ? 1 : 0;
}

// Where the quoted value opened at open closes: npos when no quote closes it, kUndetermined
// when the text stops before that is known.
size_t closingQuote(std::string_view text, size_t open, bool textIsWhole) {
    for (size_t at = text.find('"', open + 1); at != std::string_view::npos; at = text.find('"', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == ',') return at;
        const int lineEnd = lineEndAt(text, at + 1, textIsWhole);
        if (lineEnd == 1) return at;
        if (lineEnd < 0) return kUndetermined;
    }
    return textIsWhole ? std::string_view::npos : kUndetermined;
}

// Where the unquoted value starting at at ends, at a comma or a line end; nothing when the
// text stops before.
std::optional<size_t> bareValueEnd(std::string_view text, size_t at, bool textIsWhole) {
    for (size_t end = at;; ++end) {
        while (end < text.size() && text[end] != ',' && text[end] != '\r' && text[end] != '\n') ++end;
        if (end < text.size() && text[end] != '\r') return end;
        const int lineEnd = lineEndAt(text, end, textIsWhole);
        if (lineEnd < 0) return std::nullopt;
        if (lineEnd == 1) return end;
    }
}

// Reads the line that starts at at, calling value(begin, end, quoted) for each of its values,
// and gives where the next line starts; nothing when the text stops before the line is known
// to end. Once a quote was found that nothing closes, none after it can close either.
template <class Value>
std::optional<size_t> scanLine(std::string_view text, size_t at, bool textIsWhole, bool& quotesNeverClose, Value value) {
    while (true) {
        std::optional<size_t> end;
        if (at < text.size() && text[at] == '"' && !quotesNeverClose) {
            const size_t close = closingQuote(text, at, textIsWhole);
            if (close == kUndetermined) return std::nullopt;
            if (close == std::string_view::npos) {
                quotesNeverClose = true;
            } else {
                value(at + 1, close, true);
                end = close + 1;
            }
        }
        if (!end) {
            end = bareValueEnd(text, at, textIsWhole);
            if (!end) return std::nullopt;
            value(at, *end, false);
        }
        if (*end < text.size() && text[*end] == ',') {
            at = *end + 1;
            continue;
        }
        if (*end == text.size()) return textIsWhole ? end : std::nullopt;
        return text[*end] == '\r' ? *end + 2 : *end + 1;
    }
}

std::string withLfBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

Result<int> openRegularFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return csvNotOpened(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return csvNotAFile(path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::vector<CsvRow> parseCsv(std::string_view text) {
    std::vector<CsvRow> rows;
    bool quotesNeverClose = false;
    size_t at = 0;
    while (at < text.size()) {
        CsvRow& row = rows.emplace_back();
        at = *scanLine(text, at, true, quotesNeverClose, [&](size_t begin, size_t end, bool quoted) {
            const std::string_view value = text.substr(begin, end - begin);
            row.push_back(CsvField{quoted ? withLfBreaks(value) : std::string(value), quoted});
        });
    }
    return rows;
}

Result<CsvFile> CsvFile::open(const QString& path) {
    Result<int> fd = openRegularFile(path);
    if (!fd) return fd.error();
    CsvFile file(path, *fd);
    if (Result<void> started = file.rewind(); !started) return started.error();
    return file;
}

CsvFile::CsvFile(const QString& path, int fd) : path_(path), fd_(fd) {}

CsvFile::CsvFile(CsvFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), utf8_(other.utf8_),
      buffer_(std::move(other.buffer_)), at_(other.at_), atEnd_(other.atEnd_),
      quotesNeverClose_(other.quotesNeverClose_), lineNumber_(other.lineNumber_) {}

CsvFile& CsvFile::operator=(CsvFile&& other) noexcept {
    std::swap(path_, other.path_);
    std::swap(fd_, other.fd_);
    std::swap(utf8_, other.utf8_);
    std::swap(buffer_, other.buffer_);
    std::swap(at_, other.at_);
    std::swap(atEnd_, other.atEnd_);
    std::swap(quotesNeverClose_, other.quotesNeverClose_);
    std::swap(lineNumber_, other.lineNumber_);
    return *this;
}

CsvFile::~CsvFile() {
    if (fd_ >= 0) ::close(fd_);
}

Result<void> CsvFile::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) != 0) return csvNotRead(path_, QString::fromLocal8Bit(std::strerror(errno)));
    buffer_.clear();
    at_ = 0;
    atEnd_ = false;
    quotesNeverClose_ = false;
    lineNumber_ = 0;
    while (buffer_.size() < kByteOrderMark.size() && !atEnd_)
        if (Result<bool> read = readMore(); !read) return read.error();
    utf8_ = std::string_view(buffer_).starts_with(kByteOrderMark);
    if (utf8_) at_ = kByteOrderMark.size();
    return {};
}

Result<bool> CsvFile::readMore() {
    buffer_.erase(0, at_);
    at_ = 0;
    if (static_cast<std::int64_t>(buffer_.size()) >= kLongestLine) return csvLineTooLong(path_, lineNumber_ + 1, kLongestLine);
    // A line longer than what is buffered doubles what is read, so that scanning it again
    // from its start costs no more than twice its length.
    const size_t filled = buffer_.size();
    const size_t piece = std::max(kReadPiece, filled);
    buffer_.resize(filled + piece);
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data() + filled, piece);
    } while (got < 0 && errno == EINTR);
    buffer_.resize(filled + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) return csvNotRead(path_, QString::fromLocal8Bit(std::strerror(errno)));
    atEnd_ = got == 0;
    return !atEnd_;
}

template <class LineDone>
Result<size_t> CsvFile::wholeLines(size_t at, size_t wanted, LineDone lineDone) {
    while (true) {
        const std::string_view text(buffer_);
        size_t end = at;
        while (end < text.size() && end - at < wanted) {
            int values = 0;
            const std::optional<size_t> next =
                scanLine(text, end, atEnd_, quotesNeverClose_, [&](size_t, size_t, bool) { ++values; });
            if (!next) break;
            lineDone(values);
            end = *next;
        }
        if (end > at || atEnd_) return end;
        const size_t kept = at - at_;
        if (Result<bool> read = readMore(); !read) return read.error();
        at = at_ + kept;
    }
}

Result<CsvShape> CsvFile::measure(std::int64_t firstLines) {
    CsvShape shape;
    while (true) {
        Result<size_t> end = wholeLines(at_, kBatchBytes, [&](int values) {
            ++shape.rows;
            shape.widest = std::max(shape.widest, values);
            if (firstLines == 0 || shape.rows <= firstLines) shape.widestOfFirst = std::max(shape.widestOfFirst, values);
        });
        if (!end) return end.error();
        if (*end == at_) break;
        at_ = *end;
        lineNumber_ = shape.rows;
    }
    if (Result<void> started = rewind(); !started) return started.error();
    return shape;
}

Result<std::vector<CsvRow>> CsvFile::nextRows() {
    std::int64_t lines = 0;
    Result<size_t> end = wholeLines(at_, kBatchBytes, [&](int) { ++lines; });
    if (!end) return end.error();
    const QByteArrayView bytes(buffer_.data() + at_, static_cast<qsizetype>(*end - at_));
    at_ = *end;
    lineNumber_ += lines;
    // Decoding turns bytes that are no valid text into U+FFFD, so the workbook's XML stays
    // valid UTF-8 whatever the file holds.
    const QByteArray utf8 = (utf8_ ? QString::fromUtf8(bytes) : CodePage::cp932().decode(bytes)).toUtf8();
    return parseCsv(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace tolvik::xlbridge
