// tolvik-cli sql: one Jet SQL statement run on a database, its rows written as CSV.

#include "cli/command.h"
#include "cli/console_seams.h"
#include "engine/recordset.h"
#include "export/csv_value_text.h"
#include "export/output_file.h"
#include "mdb/database.h"

#include <cstdio>

namespace {

void printError(const tolvik::Error& error) {
    std::fprintf(stderr, "%d: %s\n", error.number, error.message.toUtf8().constData());
}

void appendField(QString& line, const QString& text, bool quoted) {
    if (!quoted) {
        line += text;
        return;
    }
    line += u'"';
    for (QChar c : text) {
        if (c == u'"') line += u'"';
        line += c;
    }
    line += u'"';
}

bool needsQuotes(const QString& text) {
    return text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
}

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
    const auto database = tolvik::db::Database::open(args[0]);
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
    } else if (const auto opened = file.open(outPath); !opened) {
        printError(opened.error());
        return 1;
    }
    const auto& fields = (*rs)->fields();
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) line += u',';
        appendField(line, fields[i].name, needsQuotes(fields[i].name));
    }
    line += u'\n';
    QByteArray buffer = line.toUtf8();
    QString text;
    while (!(*rs)->eof() && cancel == 0) {
        line.clear();
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0) line += u',';
            const tolvik::db::Value& v = (*rs)->value(i);
            if (tolvik::db::isNull(v)) continue;
            text.clear();
            tolvik::exporting::appendValueText(text, v);
            appendField(line, text, std::holds_alternative<QString>(v) || needsQuotes(text));
        }
        line += u'\n';
        buffer += line.toUtf8();
        if (buffer.size() > (1 << 20)) {
            if (const auto written = file.write(buffer); !written) {
                printError(written.error());
                return 1;
            }
            buffer.clear();
        }
        if (auto moved = (*rs)->moveNext(); !moved && cancel == 0) {
            printError(moved.error());
            return 1;
        }
    }
    if (auto written = file.write(buffer); !written || !(written = file.commit())) {
        printError(written.error());
        return 1;
    }
    return cancel == 1 ? kExitCancelled : 0;
}

tolvik::cli::CommandRegistration reg({"sql", "DB \"STATEMENT\" [--out FILE]", runSql});

}  // namespace
