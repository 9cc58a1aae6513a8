// The benchmarks' table 受注.

#include "order_table.h"

#include "mkmdb.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tolvik::bench {

// Each row is generated from its own index, so rows come out the same whatever order generateRows
// produces them in, and a database written earlier matches one written now.
void writeOrderDatabase(const QString& path, uint64_t rows) {
    mkmdb::Database db;
    const auto& n = kOrderColumns;
    auto& table = db.addTable("受注", {{n[0], mkmdb::dbLong},
                                     {n[1], mkmdb::dbText, 20},
                                     {n[2], mkmdb::dbInteger},
                                     {n[3], mkmdb::dbCurrency},
                                     {n[4], mkmdb::dbDate},
                                     {n[5], mkmdb::dbBoolean},
                                     {n[6], mkmdb::dbDouble},
                                     {n[7], mkmdb::dbSingle},
                                     {n[8], mkmdb::dbByte},
                                     {n[9], mkmdb::dbText, 50}});
    table.generateRows(rows, [](uint64_t i, mkmdb::Row& row) {
        // A multiply-and-add step followed by an xor of the high bits spreads consecutive indexes
        // apart before pick draws from x.
        uint64_t x = i * 6364136223846793005ULL + 1442695040888963407ULL;
        x ^= x >> 29;
        // Each call advances x and uses its top 31 bits, so the result is never negative. The
        // braced list below evaluates left to right, so inserting or reordering a pick shifts
        // every value after it in the row.
        const auto pick = [&](uint64_t n) { return static_cast<int>((x = x * 2862933555777941757ULL + 3037000493ULL) >> 33) % n; };
        static const char* const customers[] = {"山田商事", "鈴木工業", "佐藤物産", "Tanaka Trading", "高橋㈱"};
        // 数量 is null in about one row in ten and 備考 in about one in four. Days stop at 28, so
        // every month gives a valid date.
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

// An existing file with the same row count is reused as it stands, so a change to
// writeOrderDatabase takes effect only after export_<rows>.mdb is deleted.
QString orderDatabase(uint64_t rows) {
    const QString folder = QStringLiteral(TOLVIK_BINARY_DIR "/bench-data");
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/export_%1.mdb").arg(rows);
    if (!QFileInfo::exists(database)) {
        std::printf("writing %llu rows to %s\n", static_cast<unsigned long long>(rows), database.toUtf8().constData());
        writeOrderDatabase(database, rows);
    }
    return database;
}

}  // namespace tolvik::bench
