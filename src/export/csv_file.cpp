// Buffered writing of CSV lines in the configured code page.

#include "csv_file.h"

#include <algorithm>

namespace tolvik::exporting {

namespace {

// When a finished line leaves at least this many bytes buffered, endLine writes them all out; the
// buffer starts 64 KiB larger so most lines fit in room() without the vector growing.
constexpr qsizetype kFlushAt = 256 * 1024;

}  // namespace

Result<void> CsvFile::open(const QString& path, app::CsvEncoding encoding, const QList<InputFile>& inputs) {
    encoding_ = encoding;
    valuesReplaced_ = 0;
    failure_.reset();
    withdrawn_ = false;
    used_ = 0;
    buffer_.resize(kFlushAt + 64 * 1024);
    if (Result<void> opened = file_.open(path, inputs); !opened) return opened;
    // The byte order mark goes into the buffer rather than straight to the file, so it reaches the
    // file with the first flush, ahead of the header line.
    if (encoding_ == app::CsvEncoding::Utf8) extendLine(std::copy_n("\xEF\xBB\xBF", 3, room(3)));
    return {};
}

bool CsvFile::endLine(int valuesReplaced) {
    if (failure_) return false;
    valuesReplaced_ += valuesReplaced;
    extendLine(std::copy_n("\r\n", 2, room(2)));
    // A flush happens only past the threshold, so most calls end here with the line still
    // buffered.
    return used_ < kFlushAt || flush();
}

bool CsvFile::flush() {
    if (failure_) return false;
    if (const Result<void> written = file_.write(QByteArrayView(buffer_.data(), used_)); !written)
        failure_ = written.error();
    used_ = 0;
    return !failure_;
}

bool CsvFile::close(OutputFile::Durability durability) {
    if (flush()) {
        const Result<OutputFile::Ending> ending = file_.commit(durability);
        if (!ending) failure_ = ending.error();
        else withdrawn_ = *ending == OutputFile::Ending::Withdrawn;
    }
    // A failed flush skips the commit, so a failed write and a failed commit both end here.
    if (failure_) file_.discard();
    return !failure_;
}

void CsvFile::discard() { file_.discard(); }

}  // namespace tolvik::exporting
