// The CSV file as the program writes it, read into rows of values.
#include "csv_text.h"

#include "common/codepage.h"

#include <QFile>

namespace tolvik::xlbridge {

namespace {

bool lineEndsAt(std::string_view text, size_t at) {
    return at == text.size() || text[at] == '\n' || text.substr(at, 2) == "\r\n";
}

size_t pastLineEnd(std::string_view text, size_t at) {
    if (at == text.size()) return at;
    return text[at] == '\r' ? at + 2 : at + 1;
}

// Where the quoted value opened at open closes, or npos when no quote closes it.
size_t closingQuote(std::string_view text, size_t open) {
    for (size_t at = text.find('"', open + 1); at != std::string_view::npos; at = text.find('"', at + 1))
        if (at + 1 == text.size() || text[at + 1] == ',' || lineEndsAt(text, at + 1)) return at;
    return std::string_view::npos;
}

std::string withLfBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

}  // namespace

std::vector<CsvRow> parseCsv(std::string_view text) {
    std::vector<CsvRow> rows;
    size_t at = 0;
    while (at < text.size()) {
        CsvRow& row = rows.emplace_back();
        while (true) {
            const size_t close = at < text.size() && text[at] == '"' ? closingQuote(text, at) : std::string_view::npos;
            size_t end;
            if (close != std::string_view::npos) {
                row.push_back(CsvField{withLfBreaks(text.substr(at + 1, close - at - 1)), true});
                end = close + 1;
            } else {
                end = at;
                while (end < text.size() && text[end] != ',' && !lineEndsAt(text, end)) ++end;
                row.push_back(CsvField{std::string(text.substr(at, end - at)), false});
            }
            if (end < text.size() && text[end] == ',') {
                at = end + 1;
                continue;
            }
            at = pastLineEnd(text, end);
            break;
        }
    }
    return rows;
}

Result<std::vector<CsvRow>> readCsvFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{1, QStringLiteral("ＣＳＶファイルを開けません: %1 (%2)").arg(path, file.errorString())};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Error{1, QStringLiteral("ＣＳＶファイルを読めません: %1 (%2)").arg(path, file.errorString())};
    static constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
    // Decoding first turns bytes that are no valid text into U+FFFD, so the workbook's XML
    // stays valid UTF-8 whatever the file holds.
    const QString text = bytes.startsWith(kByteOrderMark)
                             ? QString::fromUtf8(QByteArrayView(bytes).sliced(kByteOrderMark.size()))
                             : CodePage::cp932().decode(bytes);
    const QByteArray utf8 = text.toUtf8();
    return parseCsv(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace tolvik::xlbridge
