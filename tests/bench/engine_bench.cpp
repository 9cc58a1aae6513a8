// The SQL engine against its peers on one 1,000,000-row, 10-column table, in the same run:
//   full export   every column through a snapshot (MoveLast, MoveFirst, every row to CSV text)
//                 against mdb-export of the table to a file;
//   filtered      a date range and a Like on text, every row that matches written as CSV text,
//                 against SQLite running the same filter on the same rows already loaded into an
//                 in-memory table and writing its rows as CSV text the same way;
//   grouped       GROUP BY two fields with Sum, Count and Max, against SQLite running the same
//                 query on the same rows already loaded into an in-memory table.
//
//   build/tests/bench/engine_bench [ROWS] [--keep FILE.mdb]
// With --keep the fixture is written to FILE.mdb once and reused by later runs.
#include "engine/results/recordset.h"
#include "export/csv_value_text.h"
#include "mdb/database.h"

#include "mkmdb.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

using namespace tolvik;
using namespace tolvik::mdb;
using namespace tolvik::engine;

namespace {

// The table name in the fixture and in the engine's queries; the SQLite peer's table is named t.
const char* const kTable = "売上";
// Picked by i % 8, so each region gets every eighth row.
const char* const kRegions[] = {"北海道", "東北", "関東", "中部", "近畿", "中国", "四国", "九州"};

// Row i of the table, for mkmdb and for the SQLite peer alike.
struct BenchRow {
    // Equal to i, so numbers run from 0 to ROWS - 1.
    int64_t number;
    std::string customer;
    std::string region;
    int64_t quantity;
    // Price in ten-thousandths, as `mkmdb::Currency` stores it. SQLite gets the same value divided
    // by 10000 as a REAL.
    int64_t priceTenThousandths;
    double ratio;
    // Combined by `mkmdb::dateTime` into a date in days, in both the fixture and the SQLite copy.
    int year, month, day;
    bool done;
    std::string note;
    int64_t kind;
};

// Every value is a plain function of i, so the fixture and the SQLite copy hold the same rows
// without keeping them in memory. For example, i = 3 gives customer "株式会社 山田商店 3", region 中部,
// quantity 3, price 32500 ten-thousandths (3.25), 2003-04-04, done false, note "備考 23757" and kind
// 3.
BenchRow benchRow(uint64_t i) {
    BenchRow r;
    r.number = int64_t(i);
    // Every third row gets the Japanese customer numbered i % 1000. The filtered query's Like on
    // "商店 1" matches 1, 10–19 and 100–199, which is 111 of those 1000 numbers.
    r.customer = i % 3 == 0 ? "株式会社 山田商店 " + std::to_string(i % 1000) : "Customer " + std::to_string(i % 5000);
    r.region = kRegions[i % 8];
    r.quantity = int64_t(i % 1000);
    r.priceTenThousandths = int64_t(i % 100000) * 10000 + 2500;
    r.ratio = double(i) / 7.0;
    // Years run from 2000 to 2024, so the filter's 2010–2014 range keeps rows with i % 25 from 10
    // to 14.
    r.year = 2000 + int(i % 25);
    r.month = 1 + int(i % 12);
    r.day = 1 + int(i % 28);
    r.done = i % 2 == 0;
    r.note = "備考 " + std::to_string(i * 7919 % 100000);
    r.kind = int64_t(i % 5);
    return r;
}

// The fields are listed in the order of the row slots 0 to 9 filled below. Returns false, with
// mkmdb's message on stderr, when the file cannot be written.
bool writeFixture(const QString& path, uint64_t rows) {
    mkmdb::Database description;
    description
        .addTable(kTable, {{"番号", mkmdb::dbLong},
                           {"得意先", mkmdb::dbText, 40},
                           {"地域", mkmdb::dbText, 10},
                           {"数量", mkmdb::dbInteger},
                           {"単価", mkmdb::dbCurrency},
                           {"比率", mkmdb::dbDouble},
                           {"日付", mkmdb::dbDate},
                           {"済", mkmdb::dbBoolean},
                           {"備考", mkmdb::dbText, 50},
                           {"区分", mkmdb::dbByte}})
        .generateRows(rows, [](uint64_t i, mkmdb::Row& row) {
            const BenchRow r = benchRow(i);
            // Slots are filled by index, so they must follow the order of the field list above.
            row[0] = r.number;
            row[1] = r.customer;
            row[2] = r.region;
            row[3] = r.quantity;
            row[4] = mkmdb::Currency{r.priceTenThousandths};
            row[5] = r.ratio;
            row[6] = mkmdb::dateTime(r.year, r.month, r.day);
            row[7] = r.done;
            row[8] = r.note;
            row[9] = r.kind;
        });
    const auto written = description.write(path.toStdString());
    if (!written) std::fprintf(stderr, "mkmdb: %s\n", written.error().message.toUtf8().constData());
    return written.ok();
}

// Processor time of this process and of its finished children, in seconds.
double cpuSeconds() {
    double total = 0;
    // `RUSAGE_CHILDREN` covers only children that have ended and been waited for. `mdb-export`'s
    // time therefore appears once `runProcess` returns.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        // User and system time together, each as seconds plus microseconds.
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Wall-clock seconds of a piece of work; its processor seconds go to *cpu. On a busy machine
// the processor time is the steadier figure of the two.
double lastCpu = 0;
// Returns -1 when the work fails, and then leaves `lastCpu` holding the previous measurement. Only
// the fixture write checks for -1.
double seconds(const std::function<bool()>& work) {
    QElapsedTimer timer;
    // Read before the timer starts, so the processor figure covers the whole of the work.
    const double cpuBefore = cpuSeconds();
    timer.start();
    if (!work()) return -1;
    lastCpu = cpuSeconds() - cpuBefore;
    return timer.elapsed() / 1000.0;
}

// What the export run does with a snapshot: count it, go back, write every value as text.
bool exportSnapshot(const Database& db, const QString& sql, const QString& out, qint64& rows) {
    // A failed open prints the engine's error number and message.
    auto rs = Recordset::open(db, sql);
    if (!rs) {
        std::fprintf(stderr, "%d: %s\n", rs.error().number, qPrintable(rs.error().message));
        return false;
    }
    Recordset& r = **rs;
    (void)r.moveLast();
    // Read after `moveLast`, so the snapshot has been walked to its end and the count covers every
    // row.
    rows = r.recordCount();
    // Empty snapshots skip `moveFirst`; `eof` is then already true and an empty file is written.
    if (rows > 0 && !r.moveFirst()) return false;
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QString line;
    QByteArray buffer;
    const int n = int(r.fields().size());
    while (!r.eof()) {
        line.clear();
        for (int i = 0; i < n; ++i) {
            if (i > 0) line += u',';
            // Each value is turned into CSV text by the exporter's own formatting, so the time
            // includes what a real export would spend.
            tolvik::exporting::appendValueText(line, r.value(i));
        }
        line += u'\n';
        buffer += line.toUtf8();
        // Flushed in pieces of about 1 MiB, so memory stays bounded whatever the row count.
        if (buffer.size() > (1 << 20)) {
            file.write(buffer);
            buffer.clear();
        }
        // A failed move ends the run as a failure rather than as a short file.
        if (!r.moveNext()) return false;
    }
    file.write(buffer);
    return true;
}

// Standard output goes to `out`, replacing what was there. `waitForFinished(-1)` waits with no
// time limit. Success needs a normal exit with code 0.
bool runProcess(const QString& program, const QStringList& args, const QString& out) {
    QProcess process;
    process.setStandardOutputFile(out);
    process.start(program, args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Returns -1 when the file cannot be opened. It counts newlines in 1 MiB reads, so a last line
// without a newline is not counted.
qint64 lineCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    qint64 n = 0;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 20);
        n += chunk.count('\n');
    }
    return n;
}

bool loadSqlite(sqlite3* db, uint64_t rows) {
    // The same ten columns as the fixture, with currency, double and date stored as REAL and the
    // boolean as INTEGER.
    sqlite3_exec(db,
                 "CREATE TABLE t(番号 INTEGER, 得意先 TEXT, 地域 TEXT, 数量 INTEGER, 単価 REAL, 比率 REAL, 日付 REAL, 済 INTEGER, "
                 "備考 TEXT, 区分 INTEGER)",
                 nullptr, nullptr, nullptr);
    // One transaction around all inserts; each insert on its own would commit separately.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (uint64_t i = 0; i < rows; ++i) {
        const BenchRow r = benchRow(i);
        sqlite3_bind_int64(insert, 1, r.number);
        sqlite3_bind_text(insert, 2, r.customer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, r.region.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, r.quantity);
        sqlite3_bind_double(insert, 5, double(r.priceTenThousandths) / 10000.0);
        sqlite3_bind_double(insert, 6, r.ratio);
        // Dates go in as the day number mkmdb uses, so the peer's BETWEEN compares the same
        // numbers the fixture stores.
        sqlite3_bind_double(insert, 7, mkmdb::dateTime(r.year, r.month, r.day).days);
        // True is stored as -1 and false as 0.
        sqlite3_bind_int(insert, 8, r.done ? -1 : 0);
        sqlite3_bind_text(insert, 9, r.note.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 10, r.kind);
        if (sqlite3_step(insert) != SQLITE_DONE) return false;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The peer of exportSnapshot: the statement's rows written as comma-separated text.
bool sqliteExport(sqlite3* db, const char* sql, const QString& out, qint64& rows) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return false;
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray buffer;
    const int n = sqlite3_column_count(s);
    rows = 0;
    // Rows are written as SQLite converts each column to text. The loop stops at `SQLITE_DONE` or
    // at any error, and `rows` counts what was written.
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            if (i > 0) buffer += ',';
            buffer.append(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
        }
        buffer += '\n';
        if (buffer.size() > (1 << 20)) {
            file.write(buffer);
            buffer.clear();
        }
        ++rows;
    }
    file.write(buffer);
    sqlite3_finalize(s);
    return true;
}

// Only steps through the result to count its groups; nothing is written.
bool sqliteGroups(sqlite3* db, const char* sql, qint64& groups) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return false;
    groups = 0;
    while (sqlite3_step(s) == SQLITE_ROW) ++groups;
    sqlite3_finalize(s);
    return true;
}

bool engineGroups(const Database& db, const QString& sql, qint64& groups) {
    auto rs = Recordset::open(db, sql);
    if (!rs) return false;
    groups = 0;
    // Walks the recordset to its end, counting one group per row, so both sides do the same work.
    for (; !(*rs)->eof(); (void)(*rs)->moveNext()) ++groups;
    return true;
}

// Ratios are ours over the peer's, so below 1 means the engine was faster. A peer time of 0 prints
// a ratio of 0 instead of dividing.
void report(const char* what, double ours, double oursCpu, double peer, double peerCpu, const char* peerName) {
    std::printf("%-12s engine %6.2f s (cpu %5.2f)   %-16s %6.2f s (cpu %5.2f)   ratio %.2f (cpu %.2f)\n", what, ours, oursCpu,
                peerName, peer, peerCpu, peer > 0 ? ours / peer : 0, peerCpu > 0 ? oursCpu / peerCpu : 0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString path;
    // The `--keep` pair is taken out of the arguments, so ROWS is the first remaining argument
    // whichever side it was given on.
    if (const qsizetype keep = args.indexOf(QStringLiteral("--keep")); keep >= 0 && keep + 1 < args.size()) {
        path = args[keep + 1];
        args.remove(keep, 2);
    }
    // Defaults to 1,000,000 rows. Text that is not a number gives 0 through `toULongLong`.
    const uint64_t rows = args.isEmpty() ? 1000000 : args[0].toULongLong();
    QTemporaryDir dir;
    // Without `--keep` the fixture goes into the temporary folder and is deleted at exit.
    if (path.isEmpty()) path = dir.filePath(QStringLiteral("bench.mdb"));
    // A file that already exists is reused as it is, whatever ROWS says.
    if (!QFileInfo::exists(path)) {
        const double written = seconds([&] { return writeFixture(path, rows); });
        if (written < 0) return 1;
        std::printf("fixture: %llu rows written by mkmdb in %.2f s\n", static_cast<unsigned long long>(rows), written);
    }
    const auto database = Database::open(path);
    if (!database) return 1;
    const Database& db = **database;
    const QString table = QString::fromUtf8(kTable);
    // Every comparison writes to this one file, each run replacing the last.
    const QString out = dir.filePath(QStringLiteral("out.csv"));

    qint64 exported = 0;
    const double full = seconds([&] { return exportSnapshot(db, QStringLiteral("SELECT * FROM %1").arg(table), out, exported); });
    // Copied at once, because the next call to `seconds` overwrites `lastCpu`.
    const double fullCpu = lastCpu;
    // `mdb-export` writes into `out`, and `lineCount` then counts its lines, including its header
    // line.
    const double mdbExport = seconds([&] { return runProcess(QStringLiteral("mdb-export"), {path, table}, out); });
    report("full export", full, fullCpu, mdbExport, lastCpu, "mdb-export");
    std::printf("  rows: engine %lld, mdb-export %lld (with its header)\n", static_cast<long long>(exported),
                static_cast<long long>(lineCount(out)));

    sqlite3* memory = nullptr;
    sqlite3_open(":memory:", &memory);
    // The load is timed only for information and is not part of any comparison.
    const double loaded = seconds([&] { return loadSqlite(memory, rows); });
    std::printf("(SQLite peer: %llu rows loaded into memory in %.2f s, not counted)\n", static_cast<unsigned long long>(rows), loaded);

    qint64 filteredRows = 0, peerFilteredRows = 0;
    // The engine's dialect uses #…# date literals and * as the Like wildcard. The peer below uses
    // day numbers and %.
    const QString filter =
        QStringLiteral("SELECT * FROM %1 WHERE 日付 BETWEEN #2010/01/01# AND #2014/12/31# AND 得意先 LIKE '*商店 1*'").arg(table);
    const double filtered = seconds([&] { return exportSnapshot(db, filter, out, filteredRows); });
    const double filteredCpu = lastCpu;
    const std::string peerFilter = "SELECT * FROM t WHERE 日付 BETWEEN " + std::to_string(mkmdb::dateTime(2010, 1, 1).days) +
                                   " AND " + std::to_string(mkmdb::dateTime(2014, 12, 31).days) + " AND 得意先 LIKE '%商店 1%'";
    const double sqliteFiltered = seconds([&] { return sqliteExport(memory, peerFilter.c_str(), out, peerFilteredRows); });
    report("filtered", filtered, filteredCpu, sqliteFiltered, lastCpu, "SQLite in memory");
    std::printf("  rows: engine %lld, SQLite %lld\n", static_cast<long long>(filteredRows), static_cast<long long>(peerFilteredRows));

    qint64 ourGroups = 0, peerGroups = 0;
    // The engine only counts its groups, matching `sqliteGroups`, so neither side pays for writing
    // output.
    const double grouped = seconds([&] {
        return engineGroups(db, QStringLiteral("SELECT 地域, 区分, SUM(単価) AS s, COUNT(*) AS n, MAX(日付) AS m FROM %1 GROUP BY 地域, 区分").arg(table),
                            ourGroups);
    });
    const double groupedCpu = lastCpu;
    const double sqlite = seconds([&] {
        return sqliteGroups(memory, "SELECT 地域, 区分, SUM(単価), COUNT(*), MAX(日付) FROM t GROUP BY 地域, 区分", peerGroups);
    });
    // Closed only after the last SQLite query, since every peer measurement uses this one
    // in-memory database.
    sqlite3_close(memory);
    report("grouped", grouped, groupedCpu, sqlite, lastCpu, "SQLite in memory");
    std::printf("  groups: engine %lld, SQLite %lld\n", static_cast<long long>(ourGroups), static_cast<long long>(peerGroups));
    return 0;
}
