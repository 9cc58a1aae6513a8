// Streams every row of a 1,000,000-row table through the row reader, each value written as CSV
// text into /dev/null, and runs mdb-export over the same table into /dev/null in the same run:
// both sides read, decode, format and write every value. Wall and processor time are printed.
//
//   build/tests/bench/reader_bench [ROWS]
#include "mdb/database.h"
#include "export/csv_value_text.h"
#include "mdb/table_reader.h"

#include "mkmdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace tolvik;
using namespace tolvik::mdb;

namespace {

// The table name is shared by the fixture writer, the row reader and the mdb-export command line.
const char* const kTable = "売上";

// On failure it prints mkmdb's message and returns false, and main then exits with status 1.
bool writeFixture(const QString& path, uint64_t rows) {
    mkmdb::Database description;
    description
        .addTable(kTable, {{"番号", mkmdb::dbLong},
                           {"得意先", mkmdb::dbText, 40},
                           {"数量", mkmdb::dbInteger},
                           {"単価", mkmdb::dbCurrency},
                           {"比率", mkmdb::dbDouble},
                           {"日付", mkmdb::dbDate},
                           {"済", mkmdb::dbBoolean}})
        .generateRows(rows, [](uint64_t i, mkmdb::Row& row) {
            row[0] = static_cast<int64_t>(i);
            // Every third row takes Japanese text, so the formatter meets both multi-byte and
            // plain ASCII strings.
            row[1] = i % 3 == 0 ? "株式会社 山田商店 " + std::to_string(i % 1000) : "Customer " + std::to_string(i % 5000);
            row[2] = static_cast<int64_t>(i % 1000);
            row[3] = mkmdb::currency(static_cast<int64_t>(i % 10000), 2500);
            row[4] = static_cast<double>(i) / 7.0;
            // Days stop at 28 so every month and year gives a valid date.
            row[5] = mkmdb::dateTime(2000 + static_cast<int>(i % 25), 1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28));
            row[6] = i % 2 == 0;
        });
    const auto written = description.write(path.toStdString());
    if (!written) std::fprintf(stderr, "mkmdb: %s\n", written.error().message.toUtf8().constData());
    return written.ok();
}

// A seconds value of -1, which {} yields, marks a run that failed; main tests for it before
// dividing.
struct Timing {
    double seconds = -1;
    double cpuSeconds = 0;
};

// The argument is RUSAGE_SELF or RUSAGE_CHILDREN. Children count only once they have been waited
// for, so a difference taken around a finished QProcess holds just that child's time.
double cpuSecondsOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto secondsOf = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// The count of rows read comes back through rows. A read error ends the loop like the end of the
// table does, so main notices it only as a count below the rows written. The timing includes
// opening the database.
Timing readAll(const QString& path, uint64_t& rows) {
    QElapsedTimer timer;
    const double cpuBefore = cpuSecondsOf(RUSAGE_SELF);
    timer.start();
    const auto database = Database::open(path);
    if (!database) return {};
    auto reader = (*database)->openTable(QString::fromUtf8(kTable));
    if (!reader) return {};
    QFile out(QStringLiteral("/dev/null"));
    if (!out.open(QIODevice::WriteOnly)) return {};
    TableReader& table = **reader;
    rows = 0;
    QString line;
    QByteArray buffer;
    for (;;) {
        const auto more = table.next();
        if (!more || !*more) break;
        line.clear();
        for (int column = 0; column < table.columnCount(); ++column) {
            // Values are joined by bare commas with no quoting, so the cost measured is decoding
            // and formatting, not CSV escaping.
            if (column > 0) line += u',';
            tolvik::exporting::appendValueText(line, table.value(column));
        }
        line += u'\n';
        buffer += line.toUtf8();
        // Output is batched into pieces a little over 1 MiB (1 << 20 bytes), so write calls stay
        // few and the time goes to formatting.
        if (buffer.size() > (1 << 20)) {
            out.write(buffer);
            buffer.clear();
        }
        ++rows;
    }
    // This writes whatever is left of the last batch, which may be empty.
    out.write(buffer);
    return {timer.elapsed() / 1000.0, cpuSecondsOf(RUSAGE_SELF) - cpuBefore};
}

Timing mdbExport(const QString& path) {
    QElapsedTimer timer;
    const double cpuBefore = cpuSecondsOf(RUSAGE_CHILDREN);
    timer.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("mdb-export"), {path, QString::fromUtf8(kTable)});
    // A process that does not finish or that exits non-zero yields the failure Timing.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return {};
    return {timer.elapsed() / 1000.0, cpuSecondsOf(RUSAGE_CHILDREN) - cpuBefore};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    QElapsedTimer timer;
    timer.start();
    // Writing the fixture is timed on its own and kept out of the comparison.
    if (!writeFixture(path, rows)) return 1;
    std::printf("fixture: %llu rows written by mkmdb in %.2f s\n", static_cast<unsigned long long>(rows),
                timer.elapsed() / 1000.0);

    uint64_t read = 0;
    const Timing reader = readAll(path, read);
    const Timing exporter = mdbExport(path);
    std::printf("row reader, %llu rows as CSV text: %.2f s (cpu %.2f)\n", static_cast<unsigned long long>(read),
                reader.seconds, reader.cpuSeconds);
    std::printf("mdb-export of the same table:       %.2f s (cpu %.2f)\n", exporter.seconds, exporter.cpuSeconds);
    // Checking for failure first keeps a -1 from a failed side out of the ratios below.
    if (reader.seconds < 0 || exporter.seconds < 0 || read != rows) return 1;
    // A ratio above 1 means the row reader took longer than mdb-export.
    std::printf("reader / mdb-export: %.2f (cpu %.2f)\n", reader.seconds / exporter.seconds,
                reader.cpuSeconds / exporter.cpuSeconds);
    return 0;
}
