// tolvik-cli run exporting every column of a 1,000,000-row table, against mdb-export of the
// same table into a file. Prints both times and the peak memory of tolvik-cli.
//
//   build/tests/bench/export_bench [ROWS]
#include "app/app_state.h"
#include "condfile/condition_file.h"

#include "measured_run.h"
#include "mkmdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tolvik::bench::Measured;
using tolvik::bench::measure;

const char* const kNames[] = {"番号", "得意先", "数量", "単価", "受注日", "済", "比率", "重さ", "区分", "備考"};

void writeDatabase(const QString& path, uint64_t rows) {
    mkmdb::Database db;
    auto& table = db.addTable("受注", {{kNames[0], mkmdb::dbLong},
                                     {kNames[1], mkmdb::dbText, 20},
                                     {kNames[2], mkmdb::dbInteger},
                                     {kNames[3], mkmdb::dbCurrency},
                                     {kNames[4], mkmdb::dbDate},
                                     {kNames[5], mkmdb::dbBoolean},
                                     {kNames[6], mkmdb::dbDouble},
                                     {kNames[7], mkmdb::dbSingle},
                                     {kNames[8], mkmdb::dbByte},
                                     {kNames[9], mkmdb::dbText, 50}});
    table.generateRows(rows, [](uint64_t i, mkmdb::Row& row) {
        uint64_t x = i * 6364136223846793005ULL + 1442695040888963407ULL;
        x ^= x >> 29;
        const auto pick = [&](uint64_t n) { return static_cast<int>((x = x * 2862933555777941757ULL + 3037000493ULL) >> 33) % n; };
        static const char* const customers[] = {"山田商事", "鈴木工業", "佐藤物産", "Tanaka Trading", "高橋㈱"};
        row = {static_cast<int64_t>(i + 1),
               customers[pick(5)],
               pick(10) == 0 ? mkmdb::Value(mkmdb::null) : mkmdb::Value(pick(1000)),
               mkmdb::currency(pick(100000), pick(10000)),
               mkmdb::dateTime(2020 + pick(5), 1 + pick(12), 1 + pick(28), pick(24), pick(60), pick(60)),
               pick(2) == 0,
               pick(1000000) / 7.0,
               static_cast<float>(pick(10000)) / 3.0f,
               pick(256),
               pick(4) == 0 ? mkmdb::Value(mkmdb::null) : mkmdb::Value("備考テキスト " + std::to_string(pick(100000)))};
    });
    const auto written = db.write(path.toStdString());
    if (!written) {
        std::fprintf(stderr, "mkmdb: %s\n", written.error().message.toUtf8().constData());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const QString folder = QStringLiteral(TOLVIK_BINARY_DIR "/bench-data");
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/export_%1.mdb").arg(rows);
    if (!QFileInfo::exists(database)) {
        std::printf("writing %llu rows to %s\n", static_cast<unsigned long long>(rows), database.toUtf8().constData());
        writeDatabase(database, rows);
    }

    tolvik::AppState state;
    state.DbName = database;
    state.CsvFile = folder + QStringLiteral("/export_tolvik.csv");
    state.Query.TableName = QStringLiteral("受注");
    for (const char* name : kNames) state.Query.Items.append({QString::fromUtf8(name)});
    state.HeaderOn = 1;
    const QString conditions = folder + QStringLiteral("/export_all.tkd");
    if (!tolvik::condfile::writeConditionFile(conditions, state).ok()) return 1;

    const std::string cli = TOLVIK_BINARY_DIR "/src/cli/tolvik-cli";
    const Measured tolvik = measure({cli, "run", conditions.toStdString()}, "/dev/null");
    const std::string mdbExportFile = (folder + QStringLiteral("/export_mdb.csv")).toStdString();
    const Measured mdbExport = measure({"mdb-export", database.toStdString(), "受注"}, mdbExportFile);

    const double mib = 1024.0;
    std::printf("rows:                          %llu (10 columns)\n", static_cast<unsigned long long>(rows));
    std::printf("tolvik-cli run (CSV, CP932):   %.2f s, exit %d, peak memory %.1f MiB, %.1f MB file\n",
                tolvik.seconds, tolvik.exitCode, tolvik.peakKiB / mib,
                QFileInfo(state.CsvFile).size() / 1e6);
    std::printf("mdb-export to a file:          %.2f s, exit %d, %.1f MB file\n", mdbExport.seconds,
                mdbExport.exitCode, QFileInfo(QString::fromStdString(mdbExportFile)).size() / 1e6);
    std::printf("tolvik-cli / mdb-export:       %.2f (goal <= 1.00)\n", tolvik.seconds / mdbExport.seconds);
    std::printf("peak memory goal (< 64 MiB):   %s\n", tolvik.peakKiB < 64 * 1024 ? "met" : "MISSED");
    return tolvik.exitCode == 0 ? 0 : 1;
}
