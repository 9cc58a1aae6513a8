#include "command.h"
#include "engine/recordset.h"
#include "export/csv_value_text.h"
#include "mdb/database.h"

#include <QFile>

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

// Runs one statement as a snapshot and writes its rows as CSV in UTF-8: a header line with
// the column names, then one line per row; text between double quotes, other values bare,
// Null as nothing.
int usage() {
    std::fputs("usage: tolvik-cli sql DB \"STATEMENT\" [--out FILE]\n", stderr);
    return 2;
}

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
    auto rs = tolvik::db::Recordset::open(**database, args[1]);
    if (!rs) {
        printError(rs.error());
        return 1;
    }
    QFile file;
    const bool opened = outPath.isEmpty() ? file.open(stdout, QIODevice::WriteOnly)
                                          : (file.setFileName(outPath), file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!opened) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(outPath), qPrintable(file.errorString()));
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
    while (!(*rs)->eof()) {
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
            file.write(buffer);
            buffer.clear();
        }
        if (auto moved = (*rs)->moveNext(); !moved) {
            printError(moved.error());
            return 1;
        }
    }
    if (file.write(buffer) != buffer.size() || !file.flush()) {
        std::fprintf(stderr, "%s\n", qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}

tolvik::cli::CommandRegistration reg({"sql", "DB \"STATEMENT\" [--out FILE]", runSql});

}  // namespace
