// Buffered writing of CSV lines in the configured code page.

#include "csv_file.h"

#include "common/cp932_table.h"

namespace tolvik::exporting {

namespace {

constexpr qsizetype kFlushAt = 256 * 1024;

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

bool CsvFile::open(const QString& path, CsvEncoding encoding) {
    encoding_ = encoding;
    valuesReplaced_ = 0;
    failed_ = false;
    buffer_.clear();
    buffer_.reserve(kFlushAt + 64 * 1024);
    if (!file_.open(path).ok()) return false;
    if (encoding_ == CsvEncoding::Utf8) buffer_.append("\xEF\xBB\xBF");
    return true;
}

bool CsvFile::writeLine(QStringView line, std::span<const qsizetype> valueStarts) {
    if (failed_) return false;
    if (encoding_ == CsvEncoding::ShiftJis) {
        encodeShiftJis(line, valueStarts);
    } else if (isAscii(line)) {
        const auto start = buffer_.size();
        buffer_.resize(start + line.size());
        char* out = buffer_.data() + start;
        for (QChar c : line) *out++ = static_cast<char>(c.unicode());
    } else {
        buffer_.append(line.toUtf8());
    }
    buffer_.append("\r\n", 2);
    return buffer_.size() < kFlushAt || flush();
}

void CsvFile::encodeShiftJis(QStringView line, std::span<const qsizetype> valueStarts) {
    const Cp932Table& cp932 = Cp932Table::instance();
    if (cp932.append(line, buffer_) == 0) return;
    // Rare: find out which values the replaced characters were in.
    QByteArray scratch;
    for (std::size_t i = 0; i < valueStarts.size(); ++i) {
        const qsizetype begin = valueStarts[i];
        const qsizetype end = i + 1 < valueStarts.size() ? valueStarts[i + 1] : line.size();
        scratch.clear();
        if (cp932.append(line.mid(begin, end - begin), scratch) > 0) ++valuesReplaced_;
    }
}

bool CsvFile::flush() {
    if (failed_) return false;
    if (!file_.write(buffer_).ok()) failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool CsvFile::close(OutputFile::Durability durability) {
    if (flush() && !file_.commit(durability).ok()) failed_ = true;
    if (failed_) file_.discard();
    return !failed_;
}

void CsvFile::discard() { file_.discard(); }

}  // namespace tolvik::exporting
