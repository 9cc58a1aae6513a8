#pragma once

// Condition files (.tkd): a saved set-up read into a QueryPtn and written from one.

#include "app/app_state.h"

#include "common/result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tolvik::condfile {

// Error numbers of the reader, as the browser distinguishes them.
inline constexpr int kCannotOpen = -1;         // the file could not be opened or read
inline constexpr int kNotConditionFile = -2;   // not one the program wrote, or not whole

// Everything a condition file can hold. A section the file lacks is empty here and leaves
// its AppState field as it was; a list section replaces the whole list.
struct ConditionFileContent {
    std::optional<QString> comment;    // CondComment
    std::optional<QString> dbName;     // DbName
    std::optional<QString> csvFile;    // CsvFile
    std::optional<QString> excelFile;  // ExcelFile
    std::optional<QString> tableName;  // Query.TableName
    std::optional<QList<app::ItemInfo>> items;
    std::optional<QList<app::KeyInfo>> keys;          // at most five
    std::optional<QList<app::SearchInfo>> searches;   // at most three
    std::optional<int16_t> sqlDisp;
    std::optional<int16_t> headerOn;
    std::optional<QString> sheetName;
    std::optional<int16_t> startCol;
    std::optional<int16_t> startRow;
    std::optional<int16_t> excelMaxRows;
    std::optional<int16_t> clearToMax;
};

// The lines of a condition file for the set-up in `state`: markers and value lines in their
// fixed order, numbers with their blanks (" 3" for a count, " 3 " and "-3 " for a value).
QStringList conditionFileLines(const app::AppState& state);

// Writes conditionFileLines() in CP932 with CR LF line ends, replacing an existing file only once the new one is
// complete, so that a failed save never destroys the previous file. Answers how many
// characters CP932 could not hold and were written as "?", or the error of a failed write.
// A value holding a CR, which would end its line early, is refused and nothing is written.
Result<int> writeConditionFile(const QString& path, const app::AppState& state);

// Reads a condition file's bytes, whole or not at all. Fails with kNotConditionFile, the
// message saying why, when the first line is not the start marker (also for empty bytes), a
// line is longer than 128,000 bytes, the end marker is missing (a file cut short), a list's
// count is no count, exceeds the window's rows (five sort keys, three conditions) or runs past
// the file, or a code (pattern, sort order, And / Or, a check box) is outside its list.
// Unknown lines are skipped, and a number of the Excel settings that does not convert leaves
// its field empty.
Result<ConditionFileContent> parseConditionFile(QByteArrayView bytes);

// Stores what the file held into `state`; fields the file lacked keep their values.
void applyConditionFile(const ConditionFileContent& content, app::AppState& state);

// Reads the condition file at `path` into `state`. On failure (kCannotOpen, also for a pipe,
// a device or a file of more than a few megabytes; kNotConditionFile) nothing in `state`
// changes.
Result<void> readConditionFile(const QString& path, app::AppState& state);

}  // namespace tolvik::condfile
