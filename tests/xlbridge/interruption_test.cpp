// XLBRIDGE.EXE stopped from outside, by a signal or a file-size limit: the workbook stays as it
// was, or is the whole new one, and nothing is left beside it.
#include "converter_run.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>

namespace tolvik::xlbridge::test {
namespace {

class InterruptionTest : public ::testing::Test {
protected:
    // 20000 rows of text, numbers and date-times. The first run makes the workbook that later runs
    // write into, and old_ keeps its bytes.
    void SetUp() override {
        QString lines;
        for (int i = 0; i < 20000; ++i)
            lines += QStringLiteral("\"得意先 %1\",%1,\"2024/05/%2 10:%3:00\",%4.25\r\n")
                         .arg(i)
                         .arg(1 + i % 28)
                         .arg(i % 60, 2, 10, QLatin1Char('0'))
                         .arg(i * 7);
        writeCsv(csv_, lines);
        ASSERT_EQ(runConverter({csv_, book_}).exitCode, 0);
        old_ = readBytes(book_);
    }

    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    // Hidden and system entries are listed too, so a temporary file left beside the workbook would
    // show.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir_;
    const QString csv_ = path("in.csv");
    const QString book_ = path("book.xlsx");
    QByteArray old_;
};

TEST_F(InterruptionTest, FileSizeLimitIsReportedByNameAndLeavesTheWorkbookAsItWas) {
    // 64 * 1024 bytes, the 65536 the message must name, with no memory limit.
    const ConverterLimits limit{64 * 1024, 0};
    const struct {
        const char* what;
        QStringList options;
    } cases[] = {
        {"the existing workbook", {QStringLiteral("-Row:3")}},
        {"a new workbook", {}},
    };
    for (const auto& c : cases) {
        // Only the new-workbook case passes no options. It removes the book first, and runs after
        // the existing-book case.
        const bool isNew = c.options.isEmpty();
        if (isNew) QFile::remove(book_);
        const ConverterRun run = runConverter(QStringList{csv_, book_} + c.options, limit);
        // Exit code 1 means the converter caught the failed write and ended on its own, rather
        // than being killed.
        EXPECT_EQ(run.exitCode, 1) << c.what << " (not ended by SIGXFSZ)";
        EXPECT_TRUE(run.err.contains(QStringLiteral("ブックを書き込めませんでした")))
            << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("65536 バイト（ulimit -f）")))
            << c.what << ": " << run.err.toStdString();
        // A new workbook must leave nothing but the CSV; an existing one must keep its exact bytes
        // and have nothing beside it.
        if (isNew) {
            EXPECT_EQ(files(), QStringList{"in.csv"}) << c.what;
        } else {
            EXPECT_EQ(readBytes(book_), old_) << c.what;
            EXPECT_EQ(files(), (QStringList{"book.xlsx", "in.csv"})) << c.what;
        }
    }
}

// Each signal at points spread over a whole run: before the file is written, while it is and
// about when it takes the workbook's place.
TEST_F(InterruptionTest, TerminationSignalsEndItWithTheOldWorkbookOrTheWholeNewOne) {
    const QStringList arguments{csv_, book_, QStringLiteral("-Row:2")};
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(runConverter(arguments).exitCode, 0);
    // The uninterrupted run time, at least 20 ms, sets how long to wait before each signal. This
    // run's workbook is the one the interrupted runs must leave in place.
    const qint64 runMs = std::max<qint64>(clock.elapsed(), 20);
    old_ = readBytes(book_);

    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (const int percent : {10, 50, 90, 100}) {
            const std::string what = "signal " + std::to_string(signal) + " at " + std::to_string(percent) + "%";
            QProcess process;
            process.start(QStringLiteral(XLBRIDGE_PROGRAM), arguments);
            ASSERT_TRUE(process.waitForStarted()) << what;
            // Waits the given share of a full run: 10, 50, 90 or 100 percent.
            QThread::msleep(static_cast<unsigned long>(runMs * percent / 100));
            ::kill(static_cast<pid_t>(process.processId()), signal);
            ASSERT_TRUE(process.waitForFinished(60000)) << what;
            EXPECT_EQ(files(), (QStringList{"book.xlsx", "in.csv"})) << what;
            // A run that finished before the signal took effect must have written a well-formed
            // workbook, which then becomes the one later runs must keep. Any other run must have
            // died by the signal and left the workbook untouched.
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
                expectWellFormedParts(book_);
                old_ = readBytes(book_);
            } else {
                EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << what << ": ended by the signal";
                EXPECT_EQ(readBytes(book_), old_) << what << ": the workbook changed";
            }
        }
    }
}

}  // namespace
}  // namespace tolvik::xlbridge::test
