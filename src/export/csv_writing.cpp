// Writing the header and rows of a run, with progress, cancelling and the double-quote question.

#include "csv_writing.h"

#include "common/error_catalog.h"
#include "export/csv_file.h"
#include "export/csv_value_text.h"

#include <algorithm>

namespace tolvik::exporting {

namespace {

enum class QuoteChoice { NotAsked, Replace, Keep };

void tell(Prompter& prompter, const QString& text) {
    prompter.show(text, PromptButtons::Ok, PromptIcon::None);
}

// Builds the lines of one run as bytes in the file's code page, straight into the file's
// buffer; remembers the answer to the double-quote question.
class LineBuilder {
public:
    LineBuilder(CsvFile& file, const QList<bool>& quoted, app::CsvEncoding encoding, DoubleQuoteQuestion& question)
        : file_(file), quoted_(quoted), encoding_(encoding), question_(question) {}

    bool writeHeader(ExportRows& rows) {
        int valuesReplaced = 0;
        for (int i = 0; i < rows.fieldCount(); ++i) {
            const QString name = rows.fieldName(i);
            char* to = file_.room(textBytesMax(name, encoding_) + 1);
            if (i > 0) *to++ = ',';
            int replaced = 0;
            file_.extendLine(writeTextBytes(to, name, encoding_, replaced));
            if (replaced > 0) ++valuesReplaced;
        }
        return file_.endLine(valuesReplaced);
    }

    // Whether the line reached the file; fails on a value that has no text, which no line may
    // carry (the run then ends and the file is discarded, the line unfinished).
    Result<bool> writeRecord(ExportRows& rows) {
        static const mdb::Value null;
        int valuesReplaced = 0;
        const int fields = rows.fieldCount();
        for (int i = 0; i < quoted_.size(); ++i) {
            const mdb::Value& value = i < fields ? rows.value(i) : null;
            if (!hasValueText(value)) return numberWithoutText(rows.fieldName(i));
            // A separator and two double quotes around the value.
            char* to = file_.room(valueBytesMax(value, encoding_) + 3);
            if (i > 0) *to++ = ',';
            const bool quoted = quoted_[i];
            if (quoted) *to++ = '"';
            char* const start = to;
            int replaced = 0;
            to = writeValueBytes(to, value, encoding_, replaced);
            if (replaced > 0) ++valuesReplaced;
            if (quoted) {
                answerQuotes(value, start, to);
                *to++ = '"';
            }
            file_.extendLine(to);
        }
        return file_.endLine(valuesReplaced);
    }

private:
    // Asked at most once a run, before the first such value is written. No means the value
    // keeps its double quotes, not doubled: that is the file format users' macros expect.
    // Only stored text can hold one; a double quote byte is always the character itself, in
    // Shift-JIS and in UTF-8 alike.
    void answerQuotes(const mdb::Value& value, char* begin, char* end) {
        if (choice_ == QuoteChoice::Keep || !std::holds_alternative<QString>(value)) return;
        char* const quote = std::find(begin, end, '"');
        if (quote == end) return;
        if (choice_ == QuoteChoice::NotAsked)
            choice_ = question_.replaceWithApostrophes(std::get<QString>(value)) ? QuoteChoice::Replace
                                                                                 : QuoteChoice::Keep;
        if (choice_ != QuoteChoice::Replace) return;
        std::replace(quote, end, '"', '\'');
    }

    CsvFile& file_;
    const QList<bool>& quoted_;
    const app::CsvEncoding encoding_;
    DoubleQuoteQuestion& question_;
    QuoteChoice choice_ = QuoteChoice::NotAsked;
};

// What a failed run leaves where it was to write: a file is replaced only by a whole new one,
// so the old file (or no file) stays; a stream has taken the lines as they came.
QString whatWasLeft(OutputFile::Destination destination) {
    switch (destination) {
    case OutputFile::Destination::ExistingFile: return QStringLiteral("元のファイルはそのまま残っています。");
    case OutputFile::Destination::NewFile: return QStringLiteral("ファイルは作成していません。");
    case OutputFile::Destination::Stream: break;
    }
    return QStringLiteral("出力した内容は不完全です。");
}

}  // namespace

ExportResult writeCsv(ExportRows& rows, const RunInputs& inputs, const CancelFlag& cancel,
                      const ExportSeams& seams) {
    // Every way out before the file is written: the progress window goes, the rows are let go,
    // and the user is told why.
    const auto notWritten = [&](const Error& reason) {
        seams.progress.close();
        rows.close();
        seams.prompter.showError(reason);
        return ExportResult::NotWritten;
    };

    // The rows are counted to their end here, so most damage of a table is met before the file is
    // touched; a plain table counted without decoding its values meets a damaged value while the
    // lines are written, and that run ends with the old file kept all the same.
    const Result<void> counted = rows.moveLast();
    const int64_t total = rows.recordCount();
    if (cancel == 1) {
        seams.progress.close();
        rows.close();
        return ExportResult::Cancelled;
    }
    if (!counted) return notWritten(counted.error());
    if (total == 0) return notWritten(Error{0, QStringLiteral("該当データが１件も存在しません")});

    seams.progress.open(total);
    if (const Result<void> first = rows.moveFirst(); !first) return notWritten(first.error());

    CsvFile file;
    if (const Result<void> opened = file.open(inputs.csvPath, inputs.encoding, inputs.inputFiles); !opened)
        return notWritten(csvNotOpened(opened.error()));

    seams.screenSaver.setActive(false);
    LineBuilder builder(file, inputs.quoted, inputs.encoding, seams.quoteQuestion);
    bool written = !inputs.writeHeader || builder.writeHeader(rows);
    int64_t count = 0;
    Result<void> read;
    bool stoppedByCancel = false;
    while (written) {
        if (rows.eof()) break;
        if (cancel == 1) {
            stoppedByCancel = true;
            break;
        }
        const Result<bool> line = builder.writeRecord(rows);
        if (!line) {
            read = line.error();
            break;
        }
        written = *line;
        ++count;
        seams.progress.setCount(count);
        if (inputs.maxCount != 0 && count == inputs.maxCount) break;
        // A row that cannot be read ends the run: going on would repeat or skip rows. A read
        // that the cancel stopped ends it as the cancel does, with the lines written so far.
        if (read = rows.moveNext(); !read) {
            stoppedByCancel = cancel == 1 && read.error().number == cancelled().number;
            if (stoppedByCancel) read = {};
            break;
        }
    }

    // Rows of a damaged table are not worth yesterday's file: it stays, as after a failed write.
    // A user who stopped the run waits for it: the file reaches the disk after the run returns.
    const auto durability = cancel == 1 ? OutputFile::Durability::Later : OutputFile::Durability::Synced;
    if (read) written = file.close(durability) && written;
    else file.discard();
    rows.close();
    seams.progress.close();
    seams.screenSaver.setActive(true);

    if (!read) seams.prompter.showError(read.error());
    // A full disk, a removed medium or a damaged table must not pass for a finished file.
    if (!written || !read) {
        const QString reason = file.failure() ? QStringLiteral("\n") + file.failure()->message : QString();
        tell(seams.prompter,
             QStringLiteral("出力（ＣＳＶ）ファイルへの書き込みに失敗しました。\n") + whatWasLeft(file.destination()) + reason);
        return ExportResult::NotWritten;
    }
    // What the rename decided, not the flag: a signal after it finds the file already written.
    if (file.withdrawn()) return ExportResult::Cancelled;
    if (file.valuesWithReplacedCharacters() > 0) {
        tell(seams.prompter,
             QStringLiteral("ＣＳＶファイルの文字コードで表せない文字を含む値が %1 件ありました。\n"
                            "それらの文字は「?」として出力しました。")
                 .arg(file.valuesWithReplacedCharacters()));
    }
    return stoppedByCancel ? ExportResult::Cancelled : ExportResult::Written;
}

Error csvNotOpened(const Error& reason) {
    return {reason.number, QStringLiteral("出力（ＣＳＶ）ファイルが開けませんでした\n") + reason.message};
}

}  // namespace tolvik::exporting
