// Buffered writing of CSV lines in the configured code page.

#include "csv_file.h"

#include <algorithm>

namespace tolvik::exporting {

namespace {

constexpr qsizetype kFlushAt = 256 * 1024;

}  // namespace

Result<void> CsvFile::open(const QString& path, app::CsvEncoding encoding, const QList<InputFile>& inputs) {
    encoding_ = encoding;
    valuesReplaced_ = 0;
    failed_ = false;
    used_ = 0;
    buffer_.resize(kFlushAt + 64 * 1024);
    if (Result<void> opened = file_.open(path, inputs); !opened) return opened;
    if (encoding_ == app::CsvEncoding::Utf8) extendLine(std::copy_n("\xEF\xBB\xBF", 3, room(3)));
    return {};
}

bool CsvFile::endLine(int valuesReplaced) {
    if (failed_) return false;
    valuesReplaced_ += valuesReplaced;
    extendLine(std::copy_n("\r\n", 2, room(2)));
    return used_ < kFlushAt || flush();
}

bool CsvFile::flush() {
    if (failed_) return false;
    if (!file_.write(QByteArrayView(buffer_.data(), used_)).ok()) failed_ = true;
    used_ = 0;
    return !failed_;
}

bool CsvFile::close(OutputFile::Durability durability) {
    if (flush() && !file_.commit(durability).ok()) failed_ = true;
    if (failed_) file_.discard();
    return !failed_;
}

void CsvFile::discard() { file_.discard(); }

}  // namespace tolvik::exporting
