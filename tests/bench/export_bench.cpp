// tolvik-cli against sqlite3 -csv printing the same rows from its own file, on the 10-column
// table 受注 of 1,000,000 rows:
//   run        tolvik-cli run exporting every column (CP932, quotes by field type);
//   sql full   tolvik-cli sql "SELECT * FROM 受注";
//   sql filter tolvik-cli sql with a date range and a Like on text;
// each against sqlite3 -csv running the same statement on an SQLite copy of the rows (written
// once beside the database, not timed), and mdb-export of the table for reference. Wall time
// and processor time (user and system) are printed side by side: on a busy machine the
// processor time is the figure to compare.
//
//   build/tests/bench/export_bench [ROWS]
#include "app/app_state.h"
#include "condfile/condition_file.h"
#include "export/csv_value_text.h"
#include "mdb/database.h"
#include "mdb/table_reader.h"

#include "measured_run.h"
#include "order_table.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tolvik::bench::Measured;
using tolvik::bench::measure;

// The SQLite copy of 受注: integers as INTEGER, Currency and floating values as REAL, dates and
// text as TEXT, dates in the form the CSV file shows them so that both sides print the same.
bool writeSqliteCopy(const QString& database, const std::string& copy) {
    const auto opened = tolvik::mdb::Database::open(database);
    if (!opened) return false;
    auto reader = (*opened)->openTable(QStringLiteral("受注"));
    if (!reader) return false;
    tolvik::mdb::TableReader& table = **reader;
    std::remove(copy.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(copy.c_str(), &db) != SQLITE_OK) return false;
    QStringList columns;
    for (const tolvik::mdb::FieldDef& field : table.fields()) columns.append(field.name);
    const std::string create =
        QStringLiteral("CREATE TABLE 受注(%1)").arg(columns.join(QLatin1Char(','))).toStdString();
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO 受注 VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    bool ok = true;
    while (ok) {
        const auto more = table.next();
        if (!more || !*more) {
            ok = more.ok();
            break;
        }
        for (int i = 0; i < table.columnCount(); ++i) {
            const tolvik::mdb::Value& value = table.value(i);
            const int at = i + 1;
            if (tolvik::mdb::isNull(value)) sqlite3_bind_null(insert, at);
            else if (const auto* b = std::get_if<bool>(&value)) sqlite3_bind_int(insert, at, *b ? 1 : 0);
            else if (const auto* u = std::get_if<uint8_t>(&value)) sqlite3_bind_int(insert, at, *u);
            else if (const auto* s = std::get_if<int16_t>(&value)) sqlite3_bind_int(insert, at, *s);
            else if (const auto* l = std::get_if<int32_t>(&value)) sqlite3_bind_int(insert, at, *l);
            else if (const auto* c = std::get_if<tolvik::Currency>(&value)) sqlite3_bind_double(insert, at, c->scaled / 10000.0);
            else if (const auto* f = std::get_if<float>(&value)) sqlite3_bind_double(insert, at, *f);
            else if (const auto* d = std::get_if<double>(&value)) sqlite3_bind_double(insert, at, *d);
            else {
                const QByteArray text = tolvik::exporting::valueText(value).toUtf8();
                sqlite3_bind_text(insert, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

qint64 lineCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    qint64 lines = 0;
    while (!file.atEnd()) lines += file.read(1 << 20).count('\n');
    return lines;
}

void report(const char* what, const Measured& ours, const Measured& peer, const QString& oursFile,
            const QString& peerFile, double goal) {
    std::printf("%-11s tolvik %6.2f s (cpu %5.2f, peak %5.1f MiB, exit %d)   sqlite3 -csv %6.2f s (cpu %5.2f)\n",
                what, ours.seconds, ours.cpuSeconds, ours.peakKiB / 1024.0, ours.exitCode, peer.seconds,
                peer.cpuSeconds);
    const double ratio = peer.cpuSeconds > 0 ? ours.cpuSeconds / peer.cpuSeconds : 0;
    std::printf("            lines: tolvik %lld, sqlite3 %lld   cpu ratio %.2f (goal <= %.2f: %s)\n",
                static_cast<long long>(lineCount(oursFile)), static_cast<long long>(lineCount(peerFile)), ratio,
                goal, ratio <= goal ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const QString database = tolvik::bench::orderDatabase(rows);
    const QString folder = QFileInfo(database).path();
    const std::string copy = (folder + QStringLiteral("/export_%1.sqlite").arg(rows)).toStdString();
    if (!QFileInfo::exists(QString::fromStdString(copy))) {
        std::printf("writing the SQLite copy %s\n", copy.c_str());
        if (!writeSqliteCopy(database, copy)) return 1;
    }

    tolvik::app::AppState state;
    state.DbName = database;
    state.CsvFile = folder + QStringLiteral("/export_tolvik.csv");
    state.Query.TableName = QStringLiteral("受注");
    for (const char* name : tolvik::bench::kOrderColumns) state.Query.Items.append({QString::fromUtf8(name)});
    state.HeaderOn = 1;
    const QString conditions = folder + QStringLiteral("/export_all.tkd");
    if (!tolvik::condfile::writeConditionFile(conditions, state).ok()) return 1;

    const std::string cli = TOLVIK_BINARY_DIR "/src/cli/tolvik-cli";
    const std::string db = database.toStdString();
    const QString sqlOut = folder + QStringLiteral("/export_sql.csv");
    const QString peerOut = folder + QStringLiteral("/export_sqlite.csv");
    const auto sqlite = [&](const char* statement) {
        return measure({"sqlite3", "-csv", "-header", copy, statement}, peerOut.toStdString());
    };
    std::printf("rows: %llu (10 columns)\n", static_cast<unsigned long long>(rows));

    const Measured run = measure({cli, "run", conditions.toStdString()}, "/dev/null");
    const Measured runPeer = sqlite("SELECT * FROM 受注");
    report("run", run, runPeer, state.CsvFile, peerOut, 0.5);
    std::printf("            peak memory goal (< 32 MiB): %s\n", run.peakKiB < 32 * 1024 ? "met" : "MISSED");

    const char* const full = "SELECT * FROM 受注";
    const Measured sqlFull = measure({cli, "sql", db, full}, sqlOut.toStdString());
    report("sql full", sqlFull, sqlite(full), sqlOut, peerOut, 0.7);

    const Measured sqlFilter = measure(
        {cli, "sql", db, "SELECT * FROM 受注 WHERE 受注日 BETWEEN #2021/01/01# AND #2021/12/31# AND 備考 LIKE '*テキスト 1*'"},
        sqlOut.toStdString());
    // The copy holds dates as yyyy/MM/dd text with the time after a blank, so the same range is
    // a comparison of text: a day's later times sort after the bare day, as Jet's Between has it.
    const Measured sqlFilterPeer =
        sqlite("SELECT * FROM 受注 WHERE 受注日 >= '2021/01/01' AND 受注日 <= '2021/12/31' AND 備考 LIKE '%テキスト 1%'");
    report("sql filter", sqlFilter, sqlFilterPeer, sqlOut, peerOut, 1.0);

    const Measured mdbExport = measure({"mdb-export", db, "受注"}, "/dev/null");
    std::printf("mdb-export  %6.2f s (cpu %5.2f), for reference\n", mdbExport.seconds, mdbExport.cpuSeconds);
    return run.exitCode == 0 && sqlFull.exitCode == 0 && sqlFilter.exitCode == 0 ? 0 : 1;
}
