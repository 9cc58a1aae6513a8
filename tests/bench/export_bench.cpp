// tolvik-cli run exporting every column of a 1,000,000-row table, against mdb-export of the
// same table into a file. Prints both times and the peak memory of tolvik-cli.
//
//   build/tests/bench/export_bench [ROWS]
#include "app/app_state.h"
#include "condfile/condition_file.h"

#include "measured_run.h"
#include "order_table.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tolvik::bench::Measured;
using tolvik::bench::measure;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const QString database = tolvik::bench::orderDatabase(rows);
    const QString folder = QFileInfo(database).path();

    tolvik::AppState state;
    state.DbName = database;
    state.CsvFile = folder + QStringLiteral("/export_tolvik.csv");
    state.Query.TableName = QStringLiteral("受注");
    for (const char* name : tolvik::bench::kOrderColumns) state.Query.Items.append({QString::fromUtf8(name)});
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
