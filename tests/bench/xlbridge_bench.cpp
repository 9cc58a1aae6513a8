// XLBRIDGE.EXE putting a 1,000,000-row, 10-column CSV file into a new workbook, against
// libxlsxwriter in its constant-memory mode writing the same file (when libxlsxwriter-dev is
// installed); then the same file into the workbook just written, the converter's everyday
// use, against the new workbook's figures; and against LibreOffice's headless conversion
// (soffice, when installed). Prints the times, wall and processor (the fairer figure on a busy
// machine), and the converter's peak memory.
//
//   build/tests/bench/xlbridge_bench [ROWS]
#include "common/codepage.h"

#include "measured_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using tolvik::bench::Measured;
using tolvik::bench::measure;

// A CSV file as the program writes one from a table of ten columns of every kind: text,
// Integer, Date/time and Yes/No quoted, the other numbers bare. Written a block of lines at a
// time: a process started from this one counts this one's peak memory as its own.
bool writeCsv(QFile& file, uint64_t rows) {
    static const char* const customers[] = {"山田商事", "鈴木工業", "佐藤物産", "Tanaka Trading", "高橋㈱"};
    QString text = QStringLiteral("番号,得意先,数量,単価,受注日,済,比率,重さ,区分,備考\r\n");
    uint64_t x = 88172645463325252ULL;
    const auto pick = [&](uint64_t n) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        return static_cast<int>(x % n);
    };
    for (uint64_t i = 0; i < rows; ++i) {
        const QString remark = pick(4) == 0 ? QString() : QStringLiteral("備考テキスト %1").arg(pick(100000));
        text += QStringLiteral("%1,\"%2\",\"%3\",%4.%5,\"%6/%7/%8 %9:%10:%11\",\"%12\",%13,%14,%15,\"%16\"\r\n")
                    .arg(i + 1)
                    .arg(QString::fromUtf8(customers[pick(5)]))
                    .arg(pick(1000))
                    .arg(pick(100000))
                    .arg(pick(9999) + 1)
                    .arg(2020 + pick(5))
                    .arg(1 + pick(12), 2, 10, QLatin1Char('0'))
                    .arg(1 + pick(28), 2, 10, QLatin1Char('0'))
                    .arg(pick(24))
                    .arg(pick(60), 2, 10, QLatin1Char('0'))
                    .arg(pick(60), 2, 10, QLatin1Char('0'))
                    .arg(pick(2) == 0 ? QStringLiteral("True") : QStringLiteral("False"))
                    .arg(pick(1000000) / 7.0, 0, 'g', 15)
                    .arg(pick(10000) / 3.0, 0, 'g', 7)
                    .arg(pick(256))
                    .arg(remark);
        if ((i + 1) % 10000 == 0 || i + 1 == rows) {
            if (file.write(tolvik::CodePage::cp932().encode(text).bytes) < 0) return false;
            text.clear();
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const QString folder = QStringLiteral(TOLVIK_BINARY_DIR "/bench-data/xlbridge");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString csv = folder + QStringLiteral("/orders.csv");
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly) || !writeCsv(file, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv));
        return 1;
    }
    file.close();

    const QString book = folder + QStringLiteral("/xlbridge.xlsx");
    const Measured converter = measure({TOLVIK_BINARY_DIR "/src/ui/XLBRIDGE.EXE", csv.toStdString(), book.toStdString(),
                                        "-Sheet:1", "-Row:1", "-Col:1", "-NoDisp", "-NoSave"},
                                       "/dev/null");
    std::printf("rows:                          %llu (10 columns, %.1f MB CSV, CP932)\n",
                static_cast<unsigned long long>(rows), QFileInfo(csv).size() / 1e6);
    std::printf("XLBRIDGE.EXE to a new xlsx:    %.2f s (%.2f s processor), exit %d, peak memory %.1f MiB, %.1f MB file\n",
                converter.seconds, converter.cpuSeconds, converter.exitCode, converter.peakKiB / 1024.0,
                QFileInfo(book).size() / 1e6);

    const auto share = [](const Measured& subject, const Measured& peer) {
        return subject.cpuSeconds / peer.cpuSeconds;
    };
#ifdef XLSXWRITER_PEER
    const QString peerBook = folder + QStringLiteral("/xlsxwriter.xlsx");
    const Measured peer = measure({XLSXWRITER_PEER, csv.toStdString(), peerBook.toStdString()}, "/dev/null");
    std::printf("libxlsxwriter constant memory: %.2f s (%.2f s processor), exit %d, peak memory %.1f MiB, %.1f MB file\n",
                peer.seconds, peer.cpuSeconds, peer.exitCode, peer.peakKiB / 1024.0, QFileInfo(peerBook).size() / 1e6);
    std::printf("XLBRIDGE.EXE / libxlsxwriter:  %.2f in processor time (goal <= 0.30), peak %.1f MiB (goal < 100)\n",
                share(converter, peer), converter.peakKiB / 1024.0);
#else
    std::printf("libxlsxwriter:                 not built (apt-get install libxlsxwriter-dev to compare)\n");
#endif

    // The everyday use: the same block written again into the workbook, its sheet as large.
    const Measured update = measure({TOLVIK_BINARY_DIR "/src/ui/XLBRIDGE.EXE", csv.toStdString(), book.toStdString(),
                                     "-Sheet:1", "-Row:1", "-Col:1", "-NoDisp", "-NoSave"},
                                    "/dev/null");
    std::printf("XLBRIDGE.EXE into that xlsx:   %.2f s (%.2f s processor), exit %d, peak memory %.1f MiB, %.1f MB file\n",
                update.seconds, update.cpuSeconds, update.exitCode, update.peakKiB / 1024.0, QFileInfo(book).size() / 1e6);
    std::printf("existing / new workbook:       %.2f in processor time (goal <= 1.5), peak %.1f MiB (goal < 100)\n",
                share(update, converter), update.peakKiB / 1024.0);

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("soffice:                       not installed (apt-get install libreoffice-calc-nogui to compare)\n");
        return converter.exitCode == 0 && update.exitCode == 0 ? 0 : 1;
    }
    // Its own profile, made by a first small run, so that only the conversion is timed.
    const std::string profile = "-env:UserInstallation=file://" + (folder + QStringLiteral("/lo-profile")).toStdString();
    const auto sofficeRun = [&](const QString& input, const QString& outdir) {
        return measure({soffice.toStdString(), profile, "--headless", "--infilter=Text - txt - csv (StarCalc):44,34,64",
                        "--convert-to", "xlsx", "--outdir", outdir.toStdString(), input.toStdString()},
                       "/dev/null");
    };
    const QString warmUp = folder + QStringLiteral("/warm-up.csv");
    QFile small(warmUp);
    if (small.open(QIODevice::WriteOnly)) small.write("1,2\r\n");
    small.close();
    sofficeRun(warmUp, folder + QStringLiteral("/warm-up"));
    const Measured office = sofficeRun(csv, folder + QStringLiteral("/soffice"));
    const QString officeBook = folder + QStringLiteral("/soffice/orders.xlsx");
    std::printf("soffice --convert-to xlsx:     %.2f s (%.2f s processor), exit %d, peak memory %.1f MiB, %.1f MB file\n",
                office.seconds, office.cpuSeconds, office.exitCode, office.peakKiB / 1024.0,
                QFileInfo(officeBook).size() / 1e6);
    std::printf("XLBRIDGE.EXE / soffice:        %.2f in time, %.2f in processor time (goal <= 0.20)\n",
                converter.seconds / office.seconds, converter.cpuSeconds / office.cpuSeconds);
    return converter.exitCode == 0 && update.exitCode == 0 ? 0 : 1;
}
