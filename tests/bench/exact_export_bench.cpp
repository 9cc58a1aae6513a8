// What a Decimal and a Large Number value cost in the CSV against a Double: tolvik-cli sql
// printing, from one table of 1,000,000 rows, its row number with two Double columns and then
// with a Decimal column (28 digits, 10 after the point) and a Large Number column. The numbers
// of both runs are the same width (about 17 significant digits), so the difference per value is
// the price of the type. Processor time (user and system) is the figure to compare on a busy
// machine.
//
//   build/tests/bench/exact_export_bench [ROWS]
#include "measured_run.h"

#include "mkmdb.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using tolvik::bench::Measured;
using tolvik::bench::measure;

void writeDatabase(const QString& path, uint64_t rows) {
    mkmdb::Column decimal{"D", mkmdb::dbDecimal};
    decimal.precision = 28;
    decimal.scale = 10;
    mkmdb::Database db;
    auto& table = db.addTable("数値", {{"番号", mkmdb::dbLong}, {"R", mkmdb::dbDouble}, {"S", mkmdb::dbDouble}, decimal,
                                     {"B", mkmdb::dbBigInt}});
    table.generateRows(rows, [](uint64_t i, mkmdb::Row& row) {
        uint64_t x = i * 6364136223846793005ULL + 1442695040888963407ULL;
        x ^= x >> 29;
        const auto whole = int64_t(x % 10000000) - 5000000;
        const auto fraction = int64_t((x >> 24) % 10000000000ULL);
        std::string text = std::to_string(whole) + '.' + std::to_string(10000000000ULL + uint64_t(fraction)).substr(1);
        row = {int64_t(i + 1), double(whole) + double(fraction) / 1e10, double(x % 1000000007) / 7.0, text,
               int64_t(x >> 8) - (int64_t(1) << 54)};
    });
    const auto written = db.write(path.toStdString());
    if (!written) {
        std::fprintf(stderr, "mkmdb: %s\n", written.error().message.toUtf8().constData());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const QString folder = QStringLiteral(TOLVIK_BINARY_DIR "/bench-data");
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/exact_%1.mdb").arg(rows);
    if (!QFileInfo::exists(database)) {
        std::printf("writing %llu rows to %s\n", static_cast<unsigned long long>(rows), database.toUtf8().constData());
        writeDatabase(database, rows);
    }
    const std::string cli = TOLVIK_BINARY_DIR "/src/cli/tolvik-cli";
    const std::string db = database.toStdString();
    const auto run = [&](const char* statement) { return measure({cli, "sql", db, statement}, "/dev/null"); };

    const Measured base = run("SELECT 番号 FROM 数値");
    const Measured doubles = run("SELECT 番号, R, S FROM 数値");
    const Measured exact = run("SELECT 番号, D, B FROM 数値");
    const auto perValue = [&](const Measured& m) { return (m.cpuSeconds - base.cpuSeconds) / double(2 * rows) * 1e9; };
    std::printf("rows: %llu\n", static_cast<unsigned long long>(rows));
    std::printf("row number alone         %6.2f s (cpu %5.2f, exit %d)\n", base.seconds, base.cpuSeconds, base.exitCode);
    std::printf("two Double columns       %6.2f s (cpu %5.2f, exit %d)   %6.1f ns of cpu per value\n", doubles.seconds,
                doubles.cpuSeconds, doubles.exitCode, perValue(doubles));
    std::printf("Decimal and Large Number %6.2f s (cpu %5.2f, exit %d)   %6.1f ns of cpu per value\n", exact.seconds,
                exact.cpuSeconds, exact.exitCode, perValue(exact));
    const bool met = exact.cpuSeconds <= doubles.cpuSeconds;
    std::printf("goal (Decimal and Large Number cost no more than Double): %s\n", met ? "met" : "MISSED");
    return 0;
}
