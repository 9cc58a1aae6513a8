// Reading and writing condition files: their markers, sections and values.

#include "condition_file.h"

#include "common/codepage.h"
#include "common/number_text.h"
#include "common/text_file.h"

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

// The window has five sort rows and three condition rows: a file with more is not one it wrote,
// and dropping a condition would export more than the user asked for.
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

Error notConditionFile(const QString& reason) {
    return Error{kNotConditionFile, QStringLiteral("条件ファイルではありません（%1）").arg(reason)};
}

// Reads the sections after the start marker up to the end marker. A file is taken whole or not
// at all: one cut short (no end marker, a list whose count runs past the file), a count that is
// no number or more than the window has rows for, or a code outside its list is refused at the
// first such line, since running what is left of it would export more than the user saved.
class ContentReader {
public:
    explicit ContentReader(QByteArrayView bytes) : lines_(bytes) { lines_.next(); }

    Result<ConditionFileContent> read() {
        while (!refusal_) {
            const std::optional<QString> marker = lines_.next();
            if (!marker) return notConditionFile(QStringLiteral("終わりの行 [TOLVIK END] がなく、途中で切れています"));
            if (*marker == kEnd) return content_;
            readSection(*marker);
        }
        return notConditionFile(*refusal_);
    }

private:
    void readSection(const QString& marker) {
        if (marker == kComment) readText(content_.comment);
        else if (marker == kDbName) readText(content_.dbName);
        else if (marker == kCsvFile) readText(content_.csvFile);
        else if (marker == kExcelFile) readText(content_.excelFile);
        else if (marker == kTable) readText(content_.tableName);
        else if (marker == kSheet) readText(content_.sheetName);
        else if (marker == kSqlDisp) readCode(marker, 1, content_.sqlDisp);
        else if (marker == kHeaderOn) readCode(marker, 1, content_.headerOn);
        else if (marker == kStartCol) readInteger(content_.startCol);
        else if (marker == kStartRow) readInteger(content_.startRow);
        else if (marker == kMaxRows) readInteger(content_.excelMaxRows);
        else if (marker == kClear) readCode(marker, 1, content_.clearToMax);
        else if (marker == kItems)
            content_.items = readList<app::ItemInfo>(marker, std::numeric_limits<int16_t>::max(),
                                                     [this](app::ItemInfo& item) { readText(item.ItemText); });
        else if (marker == kKeys)
            content_.keys = readList<app::KeyInfo>(marker, kMaxKeys, [this](app::KeyInfo& key) {
                readText(key.FieldName);
                readCode(QStringLiteral("並べ替えの順序"), 1, key.SortOrder);
            });
        else if (marker == kSearches)
            content_.searches = readList<app::SearchInfo>(marker, kMaxSearches, [this](app::SearchInfo& search) {
                readText(search.FieldName);
                readCode(QStringLiteral("検索のパターン"), 7, search.Pattern);
                readText(search.Key1);
                readText(search.Key2);
                readCode(QStringLiteral("And / Or"), 1, search.Connector);
            });
        // Any other line is skipped.
    }

    // The next value line; the file ending here is a file cut short.
    std::optional<QString> valueLine() {
        std::optional<QString> line = lines_.next();
        if (!line) refuse(QStringLiteral("値の行がなく、途中で切れています"));
        return line;
    }

    template <class Target>
    void readText(Target& target) {
        if (std::optional<QString> line = valueLine()) target = std::move(*line);
    }

    // A number that does not convert leaves its field as it was.
    template <class Target>
    void readInteger(Target& target) {
        if (const std::optional<QString> line = valueLine())
            if (const std::optional<int16_t> value = parseInteger(*line)) target = *value;
    }

    // A position in one of the window's lists, or a check box: 0 to `highest`.
    template <class Target>
    void readCode(const QString& what, int16_t highest, Target& target) {
        const std::optional<QString> line = valueLine();
        if (!line) return;
        const std::optional<int16_t> value = parseInteger(*line);
        if (!value || *value < 0 || *value > highest)
            return refuse(QStringLiteral("%1 の値「%2」は 0 から %3 のどれでもありません").arg(what, *line).arg(highest));
        target = *value;
    }

    // A list section: its count line, then that many entries, each filled by `fill` from its
    // lines taken as data unseen (a line reading like a marker is still data). The count only
    // bounds the loop and never sizes anything, so a false count costs nothing before the file
    // ends under it.
    template <class Entry, class Fill>
    QList<Entry> readList(const QString& marker, qsizetype most, Fill fill) {
        QList<Entry> list;
        const std::optional<QString> countText = valueLine();
        if (!countText) return list;
        const std::optional<int16_t> count = parseInteger(*countText);
        if (!count || *count < 0) {
            refuse(QStringLiteral("%1 の件数「%2」が件数ではありません").arg(marker, *countText));
            return list;
        }
        if (*count > most) {
            refuse(QStringLiteral("%1 の件数 %2 は %3 件までです").arg(marker).arg(*count).arg(most));
            return list;
        }
        for (int16_t i = 0; i < *count && !refusal_; ++i) {
            Entry entry;
            fill(entry);
            list.append(std::move(entry));
        }
        return list;
    }

    void refuse(const QString& reason) {
        if (!refusal_) refusal_ = reason;
    }

    LineReader lines_;
    ConditionFileContent content_;
    std::optional<QString> refusal_;
};

}  // namespace

QStringList conditionFileLines(const app::AppState& state) {
    const app::QueryPtn& query = state.Query;
    QStringList lines;
    lines << kStart << kComment << state.CondComment << kDbName << state.DbName << kCsvFile
          << state.CsvFile << kExcelFile << state.ExcelFile << kTable << query.TableName;
    lines << kItems << countLine(query.Items.size());
    for (const app::ItemInfo& item : query.Items) lines << item.ItemText;
    lines << kKeys << countLine(query.Keys.size());
    for (const app::KeyInfo& key : query.Keys) lines << key.FieldName << integerLine(key.SortOrder);
    lines << kSearches << countLine(query.Searches.size());
    for (const app::SearchInfo& search : query.Searches)
        lines << search.FieldName << integerLine(search.Pattern) << search.Key1 << search.Key2
              << integerLine(search.Connector);
    lines << kSqlDisp << integerLine(state.SqlDisp) << kHeaderOn << integerLine(state.HeaderOn)
          << kSheet << state.SheetName << kStartCol << integerLine(state.StartCol) << kStartRow
          << integerLine(state.StartRow) << kMaxRows << integerLine(state.ExcelMaxRows) << kClear
          << integerLine(state.ClearToMax) << kEnd;
    return lines;
}

Result<int> writeConditionFile(const QString& path, const app::AppState& state) {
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
    if (!opensWithStartMarker(bytes)) return notConditionFile(QStringLiteral("1 行目が [TOLVIK START] ではありません"));
    if (hasOverlongLine(bytes)) return notConditionFile(QStringLiteral("%1 バイトを超える行があります").arg(kMaxLineBytes));
    return ContentReader(bytes).read();
}

void applyConditionFile(const ConditionFileContent& content, app::AppState& state) {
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

Result<void> readConditionFile(const QString& path, app::AppState& state) {
    const Result<QByteArray> bytes = readRegularFile(path);
    if (!bytes)
        return Error{kCannotOpen, QStringLiteral("条件ファイルを開けません: %1 (%2)").arg(path, bytes.error().message)};
    Result<ConditionFileContent> content = parseConditionFile(*bytes);
    if (!content.ok()) return Error{kNotConditionFile, content.error().message + QStringLiteral(": ") + path};
    applyConditionFile(*content, state);
    return {};
}

}  // namespace tolvik::condfile
