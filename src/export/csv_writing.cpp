// Writing the header and rows of a run, with progress, cancelling and the double-quote question.

#include "csv_writing.h"

#include "export/csv_file.h"
#include "export/csv_value_text.h"

#include <algorithm>

namespace tolvik::exporting {

namespace {

enum class QuoteChoice { NotAsked, Replace, Keep };

void tell(Prompter& prompter, const QString& text) {
    prompter.show(text, PromptButtons::Ok, PromptIcon::None);
}

// Builds the lines of one run as bytes in the file's code page; remembers the answer to the
// double-quote question.
class LineBuilder {
public:
    LineBuilder(const QList<bool>& quoted, CsvEncoding encoding, DoubleQuoteQuestion& question)
        : quoted_(quoted), encoding_(encoding), question_(question) {}

    void buildHeader(ExportRows& rows) {
        begin();
        for (int i = 0; i < rows.fieldCount(); ++i) {
            separate(i);
            count(appendTextBytes(line_, rows.fieldName(i), encoding_));
        }
    }

    void buildRecord(ExportRows& rows) {
        static const db::Value null;
        begin();
        const int fields = rows.fieldCount();
        for (int i = 0; i < quoted_.size(); ++i) {
            separate(i);
            const db::Value& value = i < fields ? rows.value(i) : null;
            if (!quoted_[i]) {
                count(appendValueBytes(line_, value, encoding_));
                continue;
            }
            line_.append('"');
            appendQuoted(value);
            line_.append('"');
        }
    }

    const QByteArray& line() const { return line_; }
    // Values of the line with characters the code page has not.
    int valuesReplaced() const { return valuesReplaced_; }

private:
    void begin() {
        line_.resize(0);
        valuesReplaced_ = 0;
    }

    void separate(int position) {
        if (position > 0) line_.append(',');
    }

    void count(int replacedCharacters) {
        if (replacedCharacters > 0) ++valuesReplaced_;
    }

    // Asked at most once a run, before the first such value is written. No means the value
    // keeps its double quotes, not doubled: that is the file format users' macros expect.
    // Only stored text can hold one; a double quote byte is always the character itself, in
    // Shift-JIS and in UTF-8 alike.
    void appendQuoted(const db::Value& value) {
        const qsizetype start = line_.size();
        count(appendValueBytes(line_, value, encoding_));
        if (choice_ == QuoteChoice::Keep || !std::holds_alternative<QString>(value)) return;
        const qsizetype quote = line_.indexOf('"', start);
        if (quote < 0) return;
        if (choice_ == QuoteChoice::NotAsked)
            choice_ = question_.replaceWithApostrophes(std::get<QString>(value)) ? QuoteChoice::Replace
                                                                                 : QuoteChoice::Keep;
        if (choice_ != QuoteChoice::Replace) return;
        std::replace(line_.begin() + quote, line_.end(), '"', '\'');
    }

    const QList<bool>& quoted_;
    const CsvEncoding encoding_;
    DoubleQuoteQuestion& question_;
    QuoteChoice choice_ = QuoteChoice::NotAsked;
    QByteArray line_;
    int valuesReplaced_ = 0;
};

}  // namespace

ExportResult writeCsv(ExportRows& rows, const RunInputs& inputs, const CancelFlag& cancel,
                      const ExportSeams& seams) {
    // Every way out before the file is written: the progress window goes, the rows are let go,
    // and the user is told why.
    const auto notWritten = [&](const QString& reason) {
        seams.progress.close();
        rows.close();
        tell(seams.prompter, reason);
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
    if (!counted) return notWritten(counted.error().message);
    if (total == 0) return notWritten(QStringLiteral("該当データが１件も存在しません"));

    seams.progress.open(total);
    if (const Result<void> first = rows.moveFirst(); !first) return notWritten(first.error().message);

    CsvFile file;
    if (const Result<void> opened = file.open(inputs.csvPath, inputs.encoding, inputs.inputFiles); !opened)
        return notWritten(QStringLiteral("出力（ＣＳＶ）ファイルが開けませんでした\n") + opened.error().message);

    seams.screenSaver.setActive(false);
    LineBuilder builder(inputs.quoted, inputs.encoding, seams.quoteQuestion);
    bool written = true;
    if (inputs.writeHeader) {
        builder.buildHeader(rows);
        written = file.writeLine(builder.line(), builder.valuesReplaced());
    }
    int64_t count = 0;
    Result<void> read;
    while (written) {
        if (rows.eof() || cancel == 1) break;
        builder.buildRecord(rows);
        written = file.writeLine(builder.line(), builder.valuesReplaced());
        ++count;
        seams.progress.setCount(count);
        if (inputs.maxCount != 0 && count == inputs.maxCount) break;
        // A row that cannot be read ends the run: going on would repeat or skip rows.
        if (read = rows.moveNext(); !read) break;
    }

    // Rows of a damaged table are not worth yesterday's file: it stays, as after a failed write.
    // A user who stopped the run waits for it: the file reaches the disk after the run returns.
    const auto durability = cancel == 1 ? OutputFile::Durability::Later : OutputFile::Durability::Synced;
    if (read) written = file.close(durability) && written;
    else file.discard();
    rows.close();
    seams.progress.close();
    seams.screenSaver.setActive(true);

    if (!read) tell(seams.prompter, read.error().message);
    // A full disk, a removed medium or a damaged table must not pass for a finished file.
    if (!written || !read) {
        tell(seams.prompter,
             QStringLiteral("出力（ＣＳＶ）ファイルへの書き込みに失敗しました。\n"
                            "ファイルの内容は不完全です。"));
        return ExportResult::NotWritten;
    }
    if (file.valuesWithReplacedCharacters() > 0) {
        tell(seams.prompter,
             QStringLiteral("ＣＳＶファイルの文字コードで表せない文字を含む値が %1 件ありました。\n"
                            "それらの文字は「?」として出力しました。")
                 .arg(file.valuesWithReplacedCharacters()));
    }
    return cancel == 1 ? ExportResult::Cancelled : ExportResult::Written;
}

}  // namespace tolvik::exporting
