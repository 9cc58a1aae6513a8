// Writes a 1,000,000-row, 10-column table with mkmdb, then times mdb-export reading the same
// table back into /dev/null, and checks that every row came back.
//
//   build/tests/bench/mkmdb_bench [ROWS]
#include "mkmdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The same name is written by mkmdb and passed to mdb-export, converted with QString::fromUtf8
// there because the literal is UTF-8 text.
const char* const kTable = "受注明細";

// Every value is a function of the row index alone, so the same row count always gives the same
// table. For example, row 12345 gets 佐藤工業 345, P-2345, the day firstDay + 345 with 12345/86400 of
// a day added, quantity 345, class 4 and not shipped.
mkmdb::Database describe(uint64_t rows)
{
    static const char* const kCustomers[] = {"山田商店", "佐藤工業", "鈴木食品", "Sakura Trading"};
    const double firstDay = mkmdb::dateTime(2020, 1, 1).days;
    mkmdb::Database db;
    db.addTable(kTable, {{"番号", mkmdb::dbLong},
                         {"得意先", mkmdb::dbText, 40},
                         {"商品コード", mkmdb::dbText, 10},
                         {"受注日", mkmdb::dbDate},
                         {"数量", mkmdb::dbInteger},
                         {"区分", mkmdb::dbByte},
                         {"単価", mkmdb::dbCurrency},
                         {"割引率", mkmdb::dbDouble},
                         {"出荷済", mkmdb::dbBoolean},
                         {"備考", mkmdb::dbMemo}})
        .generateRows(rows, [=](uint64_t i, mkmdb::Row& row) {
            row[0] = int64_t(i);
            row[1] = std::string(kCustomers[i % 4]) + " " + std::to_string(i % 1000);
            row[2] = "P-" + std::to_string(i % 5000);
            // The day cycles over 2000 days, and the time of day cycles separately through the
            // 86400 seconds of one day.
            row[3] = mkmdb::DateTime{firstDay + double(i % 2000) + double(i % 86400) / 86400.0};
            row[4] = int64_t(i % 1000);
            row[5] = int64_t(i % 7);
            row[6] = mkmdb::currency(int64_t(i % 10000), 2500);
            row[7] = double(i % 20) / 100.0;
            row[8] = i % 2 == 0;
            // Only every tenth row sets 備考; the others leave it as generateRows hands the row
            // over.
            if (i % 10 == 0)
                row[9] = "至急 " + std::to_string(i);
        });
    return db;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.mdb");

    QElapsedTimer timer;
    timer.start();
    // The timed span covers both building the description and writing the file.
    const auto written = describe(rows).write(path.toStdString());
    const double writeSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (!written) {
        std::fprintf(stderr, "mkmdb: %s\n", qPrintable(written.error().message));
        return 1;
    }

    QProcess exportProcess;
    exportProcess.setStandardOutputFile(dir.filePath("export.csv"));
    timer.restart();
    exportProcess.start("mdb-export", {path, QString::fromUtf8(kTable)});
    // A timeout of -1 waits as long as mdb-export takes, however many rows there are.
    exportProcess.waitForFinished(-1);
    const double exportSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (exportProcess.exitCode() != 0) {
        std::fprintf(stderr, "mdb-export failed\n");
        return 1;
    }
    QFile csv(dir.filePath("export.csv"));
    csv.open(QIODevice::ReadOnly);
    // The final check expects one header line plus one line per row; readLine also counts a last
    // line without a newline.
    uint64_t lines = 0;
    while (!csv.atEnd()) {
        csv.readLine();
        ++lines;
    }

    // The file size is given in decimal megabytes (1e6 bytes), not MiB.
    std::printf("rows: %llu, columns: 10, file: %.1f MB\n", (unsigned long long)rows,
                double(QFileInfo(path).size()) / 1e6);
    std::printf("mkmdb write:       %.2f s\n", writeSeconds);
    std::printf("mdb-export read:   %.2f s (%llu rows back)\n", exportSeconds,
                (unsigned long long)(lines > 0 ? lines - 1 : 0));
    return lines == rows + 1 ? 0 : 1;
}
