// Buffered writing of CSV lines in the configured code page.

#include "csv_file.h"

#include "export/csv_value_text.h"

namespace tolvik::exporting {

namespace {

constexpr qsizetype kFlushAt = 256 * 1024;

}  // namespace

Result<void> CsvFile::open(const QString& path, CsvEncoding encoding, const QList<InputFile>& inputs) {
    encoding_ = encoding;
    valuesReplaced_ = 0;
    failed_ = false;
    buffer_.clear();
    buffer_.reserve(kFlushAt + 64 * 1024);
    if (Result<void> opened = file_.open(path, inputs); !opened) return opened;
    if (encoding_ == CsvEncoding::Utf8) buffer_.append("\xEF\xBB\xBF");
    return {};
}

bool CsvFile::writeLine(QByteArrayView line, int valuesReplaced) {
    if (failed_) return false;
    valuesReplaced_ += valuesReplaced;
    appendBytes(buffer_, line.data(), line.size());
    appendBytes(buffer_, "\r\n", 2);
    return buffer_.size() < kFlushAt || flush();
}

bool CsvFile::flush() {
    if (failed_) return false;
    if (!file_.write(buffer_).ok()) failed_ = true;
    buffer_.resize(0);
    return !failed_;
}

bool CsvFile::close(OutputFile::Durability durability) {
    if (flush() && !file_.commit(durability).ok()) failed_ = true;
    if (failed_) file_.discard();
    return !failed_;
}

void CsvFile::discard() { file_.discard(); }

}  // namespace tolvik::exporting
