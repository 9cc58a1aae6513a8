// tolvik-cli sql: one Jet SQL statement run on a database, its rows written as CSV.

#include "cli/command.h"
#include "app/settings.h"
#include "cli/database_password.h"
#include "cli/console_seams.h"
#include "engine/results/recordset.h"
#include "export/csv_value_text.h"
#include "export/output_file.h"
#include "mdb/database.h"

#include <QStringEncoder>

#include <cstdio>
#include <cstring>

namespace {

void printError(const tolvik::Error& error) {
    std::fprintf(stderr, "%d: %s\n", error.number, error.message.toUtf8().constData());
}

// The CSV text being written, in UTF-8, built straight into one buffer that is written out
// whenever it passes a megabyte.
class CsvBytes {
public:
    CsvBytes() { bytes_.reserve(kFlushAt + 64 * 1024); }

    bool full() const { return bytes_.size() >= kFlushAt; }
    const QByteArray& bytes() const { return bytes_; }
    // Empties the buffer and keeps its memory.
    void written() { bytes_.resize(0); }

    void separate() { bytes_.append(','); }
    void endLine() { bytes_.append('\n'); }

    // Text between double quotes, each double quote doubled; without them when `quoted` is
    // false, unless it holds a separator, a double quote or a line break.
    void appendField(QStringView text, bool quoted) {
        const qsizetype start = bytes_.size();
        bytes_.resize(start + utf8_.requiredSpace(text.size()));
        char* end = utf8_.appendToBuffer(bytes_.data() + start, text);
        bytes_.truncate(end - bytes_.data());
        if (!quoted && !needsQuotes(start)) return;
        // A double quote byte is always the character itself in UTF-8.
        const qsizetype length = bytes_.size() - start;
        const qsizetype quotes = QByteArrayView(bytes_.constData() + start, length).count('"');
        bytes_.resize(bytes_.size() + 2 + quotes);
        char* base = bytes_.data() + start;
        char* to = base + length + 2 + quotes;
        *--to = '"';
        for (qsizetype i = length - 1; i >= 0; --i) {
            *--to = base[i];
            if (base[i] == '"') *--to = '"';
        }
        *--to = '"';
    }

private:
    static constexpr qsizetype kFlushAt = 1 << 20;

    bool needsQuotes(qsizetype from) const {
        for (qsizetype i = from; i < bytes_.size(); ++i) {
            const char c = bytes_[i];
            if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
        }
        return false;
    }

    QByteArray bytes_;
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
        printError(database.error());
        return 1;
    }
    tolvik::CancelFlag cancel;
    const tolvik::cli::InterruptCatcher interrupts(cancel);
    tolvik::db::SnapshotOptions options;
    options.cancel = &cancel;
    options.forwardOnly = true;
    auto rs = tolvik::db::Recordset::open(**database, args[1], options);
    if (!rs && cancel == 1) return kExitCancelled;
    if (!rs) {
        printError(rs.error());
        return 1;
    }
    tolvik::exporting::OutputFile file;
    if (outPath.isEmpty()) {
        file.openStandardOutput();
    } else if (const auto opened = file.open(outPath, {{QStringLiteral("データベース"), args[0]},
                                                       {QStringLiteral("設定ファイル"), tolvik::settingsFilePath(tolvik::programFolder())}});
               !opened) {
        printError(opened.error());
        return 1;
    }
    const auto& fields = (*rs)->fields();
    CsvBytes csv;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) csv.separate();
        csv.appendField(fields[i].name, false);
    }
    csv.endLine();
    QString text;
    while (!(*rs)->eof() && cancel == 0) {
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0) csv.separate();
            const tolvik::db::Value& v = (*rs)->value(i);
            if (const auto* string = std::get_if<QString>(&v)) {
                csv.appendField(*string, true);
                continue;
            }
            if (tolvik::db::isNull(v)) continue;
            text.clear();
            tolvik::exporting::appendValueText(text, v);
            csv.appendField(text, false);
        }
        csv.endLine();
        if (csv.full()) {
            if (const auto written = file.write(csv.bytes()); !written) {
                printError(written.error());
                return 1;
            }
            csv.written();
        }
        if (auto moved = (*rs)->moveNext(); !moved && cancel == 0) {
            printError(moved.error());
            return 1;
        }
    }
    // After Ctrl+C the lines written so far are named at once and reach the disk meanwhile.
    const auto durability = cancel == 1 ? tolvik::exporting::OutputFile::Durability::Later
                                        : tolvik::exporting::OutputFile::Durability::Synced;
    if (auto written = file.write(csv.bytes()); !written || !(written = file.commit(durability))) {
        printError(written.error());
        return 1;
    }
    return cancel == 1 ? kExitCancelled : 0;
}

tolvik::cli::CommandRegistration reg({"sql", "DB \"STATEMENT\" [--out FILE]", runSql});

}  // namespace
