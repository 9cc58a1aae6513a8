// Reading and writing condition files: their markers, sections and values.

#include "condition_file.h"

#include "common/codepage.h"
#include "common/number_text.h"
#include "common/text_file.h"

#include <QFile>

#include <limits>

namespace tolvik::condfile {

namespace {

// Markers are compared exactly: ASCII brackets, full-width letters where shown.
const QString kStart = QStringLiteral("[TOLVIK START]");
const QString kEnd = QStringLiteral("[TOLVIK END]");
const QString kComment = QStringLiteral("[コメント]");
const QString kDbName = QStringLiteral("[ＭＤＢ名]");
const QString kCsvFile = QStringLiteral("[ＣＳＶファイル名]");
const QString kExcelFile = QStringLiteral("[ＥＸＣＥＬファイル名]");
const QString kTable = QStringLiteral("[テーブル名]");
const QString kItems = QStringLiteral("[項目情報]");
const QString kKeys = QStringLiteral("[キー情報]");
const QString kSearches = QStringLiteral("[検索情報]");
const QString kSqlDisp = QStringLiteral("[ＳＱＬ表示]");
const QString kHeaderOn = QStringLiteral("[ヘッダー表示]");
const QString kSheet = QStringLiteral("[シート番号]");
const QString kStartCol = QStringLiteral("[カラム番号]");
const QString kStartRow = QStringLiteral("[行番号]");
const QString kMaxRows = QStringLiteral("[最大レコード数]");
const QString kClear = QStringLiteral("[クリア有無]");

// The window has five sort rows and three condition rows, so a list read from a file keeps
// at most that many entries; a hand-edited file's surplus entries are read past and dropped.
constexpr qsizetype kMaxKeys = 5;
constexpr qsizetype kMaxSearches = 3;

// No value of a set-up can be longer than the statement it goes into (64,000 characters, each
// at most two bytes in CP932): a longer line is not one of ours, and would make a statement
// that costs gigabytes before the engine could refuse it.
constexpr qsizetype kMaxLineBytes = 128000;

QString countLine(qsizetype count) {
    return u' ' + QString::number(count);
}

QString integerLine(int16_t value) {
    return value >= 0 ? u' ' + QString::number(value) + u' ' : QString::number(value) + u' ';
}

// A value line converts when the whole line, blanks around it allowed, is one number that
// rounds to a 16-bit integer; otherwise its field keeps its value.
std::optional<int16_t> parseInteger(QStringView line) {
    const std::optional<double> number = wholeNumber(line);
    return number ? roundToInt16(*number) : std::nullopt;
}

// Lines end at a CR or a CR LF pair; a lone LF belongs to the line. Text after the last
// line end is a last line of its own.
class LineReader {
public:
    explicit LineReader(QByteArrayView bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }

    // The next line, decoded from CP932; empty at the end.
    std::optional<QString> next() {
        if (atEnd()) return std::nullopt;
        qsizetype end = bytes_.indexOf('\r', pos_);
        if (end < 0) end = bytes_.size();
        const QByteArrayView line = bytes_.sliced(pos_, end - pos_);
        pos_ = end + 1;
        if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
        return CodePage::cp932().decode(line);
    }

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

bool opensWithStartMarker(QByteArrayView bytes) {
    return LineReader(bytes).next() == kStart;
}

bool hasOverlongLine(QByteArrayView bytes) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\r', start);
        if (end < 0) end = bytes.size();
        if (end - start > kMaxLineBytes) return true;
        start = end + 1;
    }
    return false;
}

// Reads a list section: its count line, then up to that many entries, each filled by `fill`
// from its lines taken as data unseen (a line reading like a marker is still data). The count
// only bounds the loop and never sizes anything: the list ends where the file ends, and an
// entry cut short keeps its remaining members empty. A count that does not convert, or is
// negative, gives an empty list. Only the first `keep` entries are kept.
template <class Entry, class Fill>
QList<Entry> readList(LineReader& lines, qsizetype keep, Fill fill) {
    QList<Entry> list;
    const std::optional<QString> countText = lines.next();
    const std::optional<int16_t> count = countText ? parseInteger(*countText) : std::nullopt;
    if (!count || *count < 0) return list;
    for (int16_t i = 0; i < *count && !lines.atEnd(); ++i) {
        Entry entry;
        fill(lines, entry);
        if (list.size() < keep) list.append(std::move(entry));
    }
    return list;
}

// The value line after a marker, or an entry's member. At the end of the file, and for a
// number that does not convert, the target keeps its value.
template <class Target>
void readText(LineReader& lines, Target& target) {
    if (std::optional<QString> line = lines.next()) target = std::move(*line);
}

template <class Target>
void readInteger(LineReader& lines, Target& target) {
    if (const std::optional<QString> line = lines.next())
        if (const std::optional<int16_t> value = parseInteger(*line)) target = *value;
}

}  // namespace

QStringList conditionFileLines(const AppState& state) {
    const QueryPtn& query = state.Query;
    QStringList lines;
    lines << kStart << kComment << state.CondComment << kDbName << state.DbName << kCsvFile
          << state.CsvFile << kExcelFile << state.ExcelFile << kTable << query.TableName;
    lines << kItems << countLine(query.Items.size());
    for (const ItemInfo& item : query.Items) lines << item.ItemText;
    lines << kKeys << countLine(query.Keys.size());
    for (const KeyInfo& key : query.Keys) lines << key.FieldName << integerLine(key.SortOrder);
    lines << kSearches << countLine(query.Searches.size());
    for (const SearchInfo& search : query.Searches)
        lines << search.FieldName << integerLine(search.Pattern) << search.Key1 << search.Key2
              << integerLine(search.Connector);
    lines << kSqlDisp << integerLine(state.SqlDisp) << kHeaderOn << integerLine(state.HeaderOn)
          << kSheet << state.SheetName << kStartCol << integerLine(state.StartCol) << kStartRow
          << integerLine(state.StartRow) << kMaxRows << integerLine(state.ExcelMaxRows) << kClear
          << integerLine(state.ClearToMax) << kEnd;
    return lines;
}

Result<int> writeConditionFile(const QString& path, const AppState& state) {
    const QStringList lines = conditionFileLines(state);
    // A CR inside a value would end its line early and shift every later value onto the
    // wrong field when the file is read back, so such a set-up is refused instead.
    for (const QString& line : lines) {
        if (const qsizetype cr = line.indexOf(u'\r'); cr >= 0)
            return Error{0, QStringLiteral("改行を含む値は条件ファイルに保存できません: %1").arg(line.left(cr))};
    }
    return writeTextFileAtomically(path, lines);
}

Result<ConditionFileContent> parseConditionFile(QByteArrayView bytes) {
    if (!opensWithStartMarker(bytes) || hasOverlongLine(bytes))
        return Error{kNotConditionFile, QStringLiteral("条件ファイルではありません")};

    LineReader lines(bytes);
    lines.next();
    ConditionFileContent content;

    while (const std::optional<QString> line = lines.next()) {
        const QString& marker = *line;
        if (marker == kEnd) break;
        if (marker == kComment) readText(lines, content.comment);
        else if (marker == kDbName) readText(lines, content.dbName);
        else if (marker == kCsvFile) readText(lines, content.csvFile);
        else if (marker == kExcelFile) readText(lines, content.excelFile);
        else if (marker == kTable) readText(lines, content.tableName);
        else if (marker == kSheet) readText(lines, content.sheetName);
        else if (marker == kSqlDisp) readInteger(lines, content.sqlDisp);
        else if (marker == kHeaderOn) readInteger(lines, content.headerOn);
        else if (marker == kStartCol) readInteger(lines, content.startCol);
        else if (marker == kStartRow) readInteger(lines, content.startRow);
        else if (marker == kMaxRows) readInteger(lines, content.excelMaxRows);
        else if (marker == kClear) readInteger(lines, content.clearToMax);
        else if (marker == kItems)
            content.items = readList<ItemInfo>(lines, std::numeric_limits<qsizetype>::max(),
                                               [](LineReader& in, ItemInfo& item) { readText(in, item.ItemText); });
        else if (marker == kKeys)
            content.keys = readList<KeyInfo>(lines, kMaxKeys, [](LineReader& in, KeyInfo& key) {
                readText(in, key.FieldName);
                readInteger(in, key.SortOrder);
            });
        else if (marker == kSearches)
            content.searches = readList<SearchInfo>(lines, kMaxSearches, [](LineReader& in, SearchInfo& search) {
                readText(in, search.FieldName);
                readInteger(in, search.Pattern);
                readText(in, search.Key1);
                readText(in, search.Key2);
                readInteger(in, search.Connector);
            });
        // Any other line is skipped.
    }
    return content;
}

void applyConditionFile(const ConditionFileContent& content, AppState& state) {
    const auto apply = [](const auto& from, auto& to) {
        if (from) to = *from;
    };
    apply(content.comment, state.CondComment);
    apply(content.dbName, state.DbName);
    apply(content.csvFile, state.CsvFile);
    apply(content.excelFile, state.ExcelFile);
    apply(content.tableName, state.Query.TableName);
    apply(content.items, state.Query.Items);
    apply(content.keys, state.Query.Keys);
    apply(content.searches, state.Query.Searches);
    apply(content.sqlDisp, state.SqlDisp);
    apply(content.headerOn, state.HeaderOn);
    apply(content.sheetName, state.SheetName);
    apply(content.startCol, state.StartCol);
    apply(content.startRow, state.StartRow);
    apply(content.excelMaxRows, state.ExcelMaxRows);
    apply(content.clearToMax, state.ClearToMax);
}

Result<void> readConditionFile(const QString& path, AppState& state) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{kCannotOpen, QStringLiteral("条件ファイルを開けません: %1 (%2)").arg(path, file.errorString())};
    // Look at the first line before reading everything, so that a large file of another
    // kind is refused without being loaded.
    if (!opensWithStartMarker(file.peek(kStart.size() + 1)))
        return Error{kNotConditionFile, QStringLiteral("条件ファイルではありません: %1").arg(path)};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Error{kCannotOpen, QStringLiteral("条件ファイルを読めません: %1 (%2)").arg(path, file.errorString())};
    Result<ConditionFileContent> content = parseConditionFile(bytes);
    if (!content.ok())
        return Error{kNotConditionFile, QStringLiteral("条件ファイルではありません: %1").arg(path)};
    applyConditionFile(*content, state);
    return {};
}

}  // namespace tolvik::condfile
