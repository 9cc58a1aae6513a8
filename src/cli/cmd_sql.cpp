// tolvik-cli sql: one Jet SQL statement run on a database, its rows written as CSV.

#include "cli/command.h"
#include "app/settings.h"
#include "cli/database_password.h"
#include "cli/console_seams.h"
#include "common/error_catalog.h"
#include "engine/results/recordset.h"
#include "export/csv_value_text.h"
#include "export/output_file.h"
#include "mdb/database.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The CSV text being written, in UTF-8, built straight into one buffer that is written out
// whenever it passes a megabyte.
class CsvBytes {
public:
    CsvBytes() : bytes_(kFlushAt + 64 * 1024) {}

    bool full() const { return used_ >= kFlushAt; }
    QByteArrayView bytes() const { return {bytes_.data(), used_}; }
    // Empties the buffer and keeps its memory.
    void written() { used_ = 0; }

    void separate() { *end(1) = ','; ++used_; }
    void endLine() { *end(1) = '\n'; ++used_; }

    // A value other than text, whose form holds no separator, double quote or line break.
    void appendValue(const tolvik::mdb::Value& value) {
        int replaced = 0;
        char* const at = end(tolvik::exporting::kFormedValueMax);
        used_ += tolvik::exporting::writeValueBytes(at, value, tolvik::app::CsvEncoding::Utf8, replaced) - at;
    }

    // Text between double quotes, each double quote doubled; without them when `quoted` is
    // false, unless it holds a separator, a double quote or a line break.
    void appendField(QStringView text, bool quoted) {
        // The bytes, a double quote each side, and room for doubling: a double quote takes one
        // byte of the three a unit may take.
        char* const start = end(tolvik::exporting::textBytesMax(text, tolvik::app::CsvEncoding::Utf8) + 2);
        char* const first = start + 1;
        char* const last = utf8_.appendToBuffer(first, text);
        const qsizetype length = last - first;
        char* const quote = std::find(first, last, '"');
        const auto breaksTheField = [](char c) { return c == ',' || c == '\n' || c == '\r'; };
        if (!quoted && quote == last && std::none_of(first, last, breaksTheField)) {
            std::memmove(start, first, size_t(length));
            used_ += length;
            return;
        }
        // A double quote byte is always the character itself in UTF-8.
        const qsizetype quotes = std::count(quote, last, '"');
        char* to = first + length + quotes;
        *to = '"';
        for (const char* from = last; to != from;) {
            *--to = *--from;
            if (*from == '"') *--to = '"';
        }
        *start = '"';
        used_ += length + quotes + 2;
    }

private:
    static constexpr qsizetype kFlushAt = 1 << 20;

    // Room for `bytes` more at the end, where the next ones go.
    char* end(qsizetype bytes) {
        if (qsizetype(bytes_.size()) - used_ < bytes) bytes_.resize(size_t(used_ + bytes));
        return bytes_.data() + used_;
    }

    std::vector<char> bytes_;
    qsizetype used_ = 0;
    QStringEncoder utf8_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

int usage() {
    std::fputs("usage: tolvik-cli sql DB \"STATEMENT\" [--out FILE]\n", stderr);
    return 2;
}

constexpr int kExitCancelled = 9;

// Runs one statement as a snapshot and writes its rows as CSV in UTF-8: a header line with
// the column names, then one line per row; text between double quotes, other values bare,
// Null as nothing. Ctrl+C stops it with exit 9, keeping the whole lines written so far (and
// with --out, replacing the file with them).
int runSql(const QStringList& rawArgs) {
    QStringList args = rawArgs;
    QString outPath;
    const qsizetype out = args.indexOf(QStringLiteral("--out"));
    if (out >= 0) {
        if (out + 1 >= args.size()) return usage();
        outPath = args[out + 1];
        args.remove(out, 2);
    }
    if (args.size() != 2) return usage();
    const auto database = tolvik::cli::openDatabase(args[0]);
    if (!database) {
        tolvik::cli::printError(database.error());
        return 1;
    }
    if (!outPath.isEmpty()) {
        if (const auto folder = tolvik::exporting::checkOutputFolder(outPath); !folder) {
            tolvik::cli::printError(folder.error());
            return 1;
        }
    }
    tolvik::CancelFlag cancel;
    const tolvik::cli::InterruptCatcher interrupts(cancel);
    tolvik::engine::SnapshotOptions options;
    options.cancel = &cancel;
    options.forwardOnly = true;
    auto rs = tolvik::engine::Recordset::open(**database, args[1], options);
    if (!rs && cancel == 1) return kExitCancelled;
    if (!rs) {
        tolvik::cli::printError(rs.error());
        return 1;
    }
    tolvik::exporting::OutputFile file;
    if (outPath.isEmpty()) {
        file.openStandardOutput();
    } else if (const auto opened = file.open(outPath, {{QStringLiteral("データベース"), args[0]},
                                                       {QStringLiteral("設定ファイル"), tolvik::app::settingsFilePath(tolvik::app::programFolder())}});
               !opened) {
        tolvik::cli::printError(opened.error());
        return 1;
    }
    const auto& fields = (*rs)->fields();
    CsvBytes csv;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) csv.separate();
        csv.appendField(fields[i].name, false);
    }
    csv.endLine();
    bool stoppedByCancel = false;
    while (!(*rs)->eof()) {
        if (cancel == 1) {
            stoppedByCancel = true;
            break;
        }
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0) csv.separate();
            const tolvik::mdb::Value& v = (*rs)->value(i);
            if (const auto* string = std::get_if<QString>(&v)) {
                csv.appendField(*string, true);
                continue;
            }
            if (!tolvik::exporting::hasValueText(v)) {
                tolvik::cli::printError(tolvik::numberWithoutText(fields[i].name));
                return 1;
            }
            csv.appendValue(v);
        }
        csv.endLine();
        if (csv.full()) {
            if (const auto written = file.write(csv.bytes()); !written) {
                tolvik::cli::printError(written.error());
                return 1;
            }
            csv.written();
        }
        if (auto moved = (*rs)->moveNext(); !moved) {
            stoppedByCancel = cancel == 1;
            if (stoppedByCancel) break;
            tolvik::cli::printError(moved.error());
            return 1;
        }
    }
    // After Ctrl+C the lines written so far are named at once and reach the disk meanwhile.
    const auto durability = cancel == 1 ? tolvik::exporting::OutputFile::Durability::Later
                                        : tolvik::exporting::OutputFile::Durability::Synced;
    if (const auto written = file.write(csv.bytes()); !written) {
        tolvik::cli::printError(written.error());
        return 1;
    }
    const auto ending = file.commit(durability);
    if (!ending) {
        tolvik::cli::printError(ending.error());
        return 1;
    }
    // Once the file has replaced the old one, a signal that comes later changes nothing.
    return stoppedByCancel || *ending == tolvik::exporting::OutputFile::Ending::Withdrawn ? kExitCancelled : 0;
}

tolvik::cli::CommandRegistration reg({"sql", "DB \"STATEMENT\" [--out FILE]", runSql});

}  // namespace
