// tolvik-cli run, end to end: condition files made here, databases written by mkmdb or taken
// from the shared test data, the CSV file compared byte for byte.
#include "condfile/condition_file.h"
#include "common/codepage.h"

#include "mkmdb.h"
#include "support/qt_printers.h"
#include "support/same_file_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tolvik {
namespace {

const QString kCli = QStringLiteral(TOLVIK_BINARY_DIR "/src/cli/tolvik-cli");

struct CliRun {
    int exitCode = -1;
    QString standardError;
};

QByteArray cp932(const QString& text) { return CodePage::cp932().encode(text).bytes; }

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The file as text; the byte-level code page is checked where it matters.
QString readText(const QString& path) { return CodePage::cp932().decode(readAll(path)); }

// `program` is the built tolvik-cli unless a test runs a copy of its own.
CliRun runCli(const QStringList& arguments, const QString& shellPrefix = {}, const QString& program = kCli) {
    QProcess process;
    if (shellPrefix.isEmpty()) {
        process.start(program, QStringList{QStringLiteral("run")} + arguments);
    } else {
        // A limit set in a shell that then becomes the program; the arguments stay arguments.
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), shellPrefix + QStringLiteral("; exec \"$0\" run \"$@\""), program} + arguments);
    }
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// 受注: one row per order, every type the CSV file treats differently.
mkmdb::Database orderDatabase(int rows) {
    mkmdb::Database db;
    auto& orders = db.addTable("受注", {{"番号", mkmdb::dbLong},
                                      {"得意先", mkmdb::dbText, 50},
                                      {"数量", mkmdb::dbInteger},
                                      {"単価", mkmdb::dbCurrency},
                                      {"受注日", mkmdb::dbDate},
                                      {"済", mkmdb::dbBoolean},
                                      {"比率", mkmdb::dbDouble},
                                      {"備考", mkmdb::dbMemo}});
    orders.generateRows(static_cast<uint64_t>(rows), [](uint64_t i, mkmdb::Row& row) {
        const int n = static_cast<int>(i) + 1;
        row = {n,
               n % 3 == 0 ? mkmdb::Value(mkmdb::null) : mkmdb::Value(n % 2 ? "山田商事" : "鈴木\"工業\""),
               n % 5 == 0 ? mkmdb::Value(mkmdb::null) : mkmdb::Value(n % 7),
               mkmdb::currency(n, 2500),
               n % 2 ? mkmdb::dateTime(2024, 1 + n % 12, 1 + n % 28)
                     : mkmdb::dateTime(2024, 1 + n % 12, 1 + n % 28, 9, 30, 0),
               n % 2 == 0,
               n / 4.0,
               n == 1 ? mkmdb::Value("ﾒﾓ①") : mkmdb::Value(mkmdb::null)};
    });
    return db;
}

class CliRunTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString makeDatabase(const mkmdb::Database& db) {
        const QString path = dir.filePath(QStringLiteral("受注 データ.mdb"));
        const auto written = db.write(path.toStdString());
        EXPECT_TRUE(written.ok()) << written.error().message.toStdString();
        return path;
    }

    // A condition file over the table, as the main window would save it.
    QString writeConditions(const QString& database, const QString& table, const QStringList& items,
                            const QList<app::SearchInfo>& searches = {}, const QList<app::KeyInfo>& keys = {},
                            int16_t headerOn = 1, int16_t maxRows = 0) {
        app::AppState state;
        state.DbName = database;
        state.CsvFile = csv;
        state.Query.TableName = table;
        for (const QString& item : items) state.Query.Items.append({item});
        state.Query.Searches = searches;
        state.Query.Keys = keys;
        state.HeaderOn = headerOn;
        state.ExcelMaxRows = maxRows;
        const QString path = dir.filePath(QStringLiteral("条件 1.tkd"));
        EXPECT_TRUE(condfile::writeConditionFile(path, state).ok());
        return path;
    }

    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("出力 結果.csv"));
};

TEST_F(CliRunTest, WritesEveryTypeAsTheCsvFileNeedsIt) {
    const QString db = makeDatabase(orderDatabase(4));
    const QString conditions = writeConditions(
        db, QStringLiteral("受注"),
        {QStringLiteral("番号"), QStringLiteral("得意先"), QStringLiteral("数量"), QStringLiteral("単価"),
         QStringLiteral("受注日"), QStringLiteral("済"), QStringLiteral("比率"), QStringLiteral("備考")},
        {}, {{QStringLiteral("番号"), 0}});
    const CliRun run = runCli({conditions, QStringLiteral("--quotes"), QStringLiteral("replace")});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QString expected = QStringLiteral(
                                "番号,得意先,数量,単価,受注日,済,比率,備考\r\n"
                                "1,\"山田商事\",\"1\",1.25,\"2024/02/02\",\"False\",0.25,\"ﾒﾓ①\"\r\n"
                                "2,\"鈴木'工業'\",\"2\",2.25,\"2024/03/03 9:30:00\",\"True\",0.5,\"\"\r\n"
                                "3,\"\",\"3\",3.25,\"2024/04/04\",\"False\",0.75,\"\"\r\n"
                                "4,\"鈴木'工業'\",\"4\",4.25,\"2024/05/05 9:30:00\",\"True\",1,\"\"\r\n");
    EXPECT_EQ(readText(csv), expected);
    EXPECT_EQ(readAll(csv), cp932(expected));
}

TEST_F(CliRunTest, AggregatedColumnsAreBareAndDateParametersUseTheGivenDay) {
    const QString db = makeDatabase(orderDatabase(12));
    const QString conditions = writeConditions(
        db, QStringLiteral("受注"),
        {QStringLiteral("得意先"), QStringLiteral("件数:カウント<番号>"), QStringLiteral("最終:最大値<受注日>"),
         QStringLiteral("計:合計<単価>")},
        {{QStringLiteral("受注日"), 3, QStringLiteral("#%%TODAY-1M%%#"), {}, 0}},
        {{QStringLiteral("得意先"), 1}}, 0);
    const CliRun run = runCli({conditions, QStringLiteral("--today"), QStringLiteral("2024-07-01")});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // Orders from 2024/06/01 on: numbers 5 to 11 (the months run 2024/02 to 2024/12, then 2024/01).
    EXPECT_EQ(readText(csv), (QStringLiteral(
                                "\"鈴木\"工業\"\",2,2024/11/11 9:30:00,18.5\r\n"
                                "\"山田商事\",3,2024/12/12,23.75\r\n"
                                "\"\",2,2024/10/10,15.5\r\n")));
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("--quotes replace"))) << "the kept quotes are noted";
}

TEST_F(CliRunTest, StopsAtTheMaximumCountAndNotesWhatItSkipped) {
    const QString db = makeDatabase(orderDatabase(20000));
    const QString conditions = writeConditions(
        db, QStringLiteral("受注"), {QStringLiteral("番号"), QStringLiteral("無い項目"), QStringLiteral("比率")},
        {{QStringLiteral("消えた項目"), 0, QStringLiteral("1"), {}, 0}}, {{QStringLiteral("番号"), 0}}, 1, 16383);
    const CliRun run = runCli({conditions});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QStringList lines = readText(csv).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 16383 + 2);  // header, rows, and the empty text after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("番号,比率"));
    EXPECT_EQ(lines[16383], QStringLiteral("16383,4095.75"));
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("無い項目"))) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("消えた項目"))) << run.standardError.toStdString();
}

TEST_F(CliRunTest, ExplainsEveryRunThatWritesNothing) {
    const QString db = makeDatabase(orderDatabase(10));
    const struct {
        const char* what;
        QString table;
        QList<app::SearchInfo> searches;
        const char* message;
    } cases[] = {
        {"table not in the database", QStringLiteral("売上"), {}, "選択項目は最低１項目選んでください"},
        {"key the checks refuse", QStringLiteral("受注"), {{QStringLiteral("番号"), 0, QStringLiteral("abc"), {}, 0}},
         "数字を入力してください"},
        {"statement the engine refuses", QStringLiteral("受注"),
         {{QStringLiteral("得意先"), 0, QStringLiteral("'a' 'b'"), {}, 0}}, "3075: "},
        {"no record", QStringLiteral("受注"), {{QStringLiteral("番号"), 0, QStringLiteral("0"), {}, 0}},
         "該当データが１件も存在しません"},
    };
    for (const auto& c : cases) {
        QFile old(csv);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
        old.close();
        const QString conditions = writeConditions(db, c.table, {QStringLiteral("番号")}, c.searches);
        const CliRun run = runCli({conditions});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(readAll(csv), QByteArray("old\r\n")) << c.what;
        EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << run.standardError.toStdString();
    }
}

// The output never lands on a file the run reads, however the path names it: refused before
// anything is written, every input byte for byte as it was, nothing left beside them.
TEST_F(CliRunTest, RefusesAnOutputThatIsAnInput) {
    const QString db = makeDatabase(orderDatabase(10));
    const QString conditions = writeConditions(db, QStringLiteral("受注"), {QStringLiteral("番号")});
    const test::CliInOwnFolder own;
    std::vector<std::pair<test::NamedPath, const char*>> cases;
    for (const test::NamedPath& path : test::pathsToSameFile(db, dir.path())) cases.push_back({path, "データベース"});
    cases.push_back({{"the condition file", conditions}, "条件ファイル"});
    cases.push_back({{"the settings file", own.settings}, "設定ファイル"});
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray inputs[] = {readAll(db), readAll(conditions), readAll(own.settings)};
    for (const auto& [output, saying] : cases) {
        SCOPED_TRACE(output.what);
        const CliRun run = runCli({conditions, QStringLiteral("--csv"), output.path}, {}, own.program);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(saying))) << run.standardError.toStdString();
        EXPECT_EQ(readAll(db), inputs[0]);
        EXPECT_EQ(readAll(conditions), inputs[1]);
        EXPECT_EQ(readAll(own.settings), inputs[2]);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

// A file size limit fails the write that meets it, and the message names the limit in the
// system's words: the CSV file's write, or before it the rows kept for the snapshot (a
// condition keeps them; past a megabyte they go to a temporary file).
TEST_F(CliRunTest, AFileSizeLimitIsNamedInTheMessage) {
    const QString db = makeDatabase(orderDatabase(60000));
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const struct {
        const char* what;
        QList<app::SearchInfo> searches;
        const char* saying;
    } cases[] = {
        {"the CSV file", {}, "書き込みに失敗しました"},
        {"the snapshot's rows", {{QStringLiteral("番号"), 3, QStringLiteral("0"), {}, 0}}, "一時ファイルに書き込めませんでした"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString conditions =
            writeConditions(db, QStringLiteral("受注"), {QStringLiteral("番号"), QStringLiteral("得意先")}, c.searches);
        const CliRun run = runCli({conditions}, QStringLiteral("ulimit -f 16"));
        EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(c.saying))) << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.contains(tooLarge)) << run.standardError.toStdString();
        EXPECT_FALSE(run.standardError.contains(QStringLiteral("Unknown error"))) << run.standardError.toStdString();
    }
}

TEST_F(CliRunTest, CtrlCCancelsAndKeepsTheLinesWritten) {
    const int rows = 100000;
    const QString db = makeDatabase(orderDatabase(rows));
    const QString conditions = writeConditions(db, QStringLiteral("受注"), {QStringLiteral("番号")});
    QProcess process;
    process.start(kCli, {QStringLiteral("run"), conditions, QStringLiteral("--csv"), QStringLiteral("/dev/stdout")});
    ASSERT_TRUE(process.waitForStarted());
    // The pipe holds little and is read only here, so the run is still writing when the
    // interrupt comes.
    while (process.bytesAvailable() < 100000 && process.waitForReadyRead(60000)) {}
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray data = process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 9) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(data.endsWith("\r\n"));
    const qsizetype lines = data.count('\n');
    EXPECT_GT(lines, 1000);
    EXPECT_LT(lines, rows + 1);
}

// Whether the process `pid` has a file in `folder` open for writing: once it has, the run is
// writing its CSV file (the file it replaces, or its own unnamed one). The database and the
// condition file it reads do not count.
bool writesIn(qint64 pid, const QString& folder) {
    const QString prefix = QDir(folder).canonicalPath() + QLatin1Char('/');
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!QFile::symLinkTarget(descriptors.filePath(fd)).startsWith(prefix)) continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            bool octal = false;
            const int flags = line.startsWith("flags:") ? line.mid(6).trimmed().toInt(&octal, 8) : 0;
            if (octal && (flags & O_ACCMODE) != O_RDONLY) return true;
        }
    }
    return false;
}

// SIGTERM and SIGHUP while the rows are written end the run as cancelled, with the old CSV
// file as it was (or none, where there was none) and nothing else left beside it. The rows
// take the run a few tenths of a second to write: on a busy machine the signal still comes
// before the end.
TEST_F(CliRunTest, TerminationSignalsLeaveTheOldFileAndNothingElse) {
    const QString db = makeDatabase(orderDatabase(600000));
    const QString conditions = writeConditions(db, QStringLiteral("受注"),
                                               {QStringLiteral("番号"), QStringLiteral("得意先"), QStringLiteral("受注日"), QStringLiteral("比率")});
    for (const int signal : {SIGTERM, SIGHUP}) {
        for (const bool oldFile : {true, false}) {
            SCOPED_TRACE(std::string(signal == SIGTERM ? "SIGTERM" : "SIGHUP") + (oldFile ? ", an old file" : ", no old file"));
            QFile::remove(csv);
            if (oldFile) {
                QFile old(csv);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old\r\n");
            }
            const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            QProcess process;
            process.start(kCli, {QStringLiteral("run"), conditions});
            ASSERT_TRUE(process.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            while (!writesIn(process.processId(), dir.path()) && process.state() == QProcess::Running && !waited.hasExpired(60000))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before it was seen writing";
            ::kill(static_cast<pid_t>(process.processId()), signal);
            ASSERT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 9) << process.readAllStandardError().toStdString();
            EXPECT_EQ(QFile::exists(csv), oldFile);
            EXPECT_EQ(readAll(csv), oldFile ? QByteArray("old\r\n") : QByteArray());
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        }
    }
}

// Whether the process has ended and waits only to be reaped.
bool hasEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(") ") + 2;
    return state < 2 || state >= line.size() || line[state] == 'Z' || line[state] == 'X';
}

// A termination signal at any moment of a run, from the program's first instruction on, ends it
// as cancelled (9) with the old file kept, or, once the new file has taken its place whole,
// finds the run done (0): never killed by the signal, never a file left beside the CSV. The program
// starts with the signal blocked, as it inherits it from a starter that holds it back, so that
// "0 ms" is before main: the program must unblock it once it catches it.
TEST_F(CliRunTest, ATerminationSignalAtAnyMomentEndsTheRunCleanly) {
    const QString db = makeDatabase(orderDatabase(3000));
    const QString conditions = writeConditions(db, QStringLiteral("受注"), {QStringLiteral("番号"), QStringLiteral("得意先")});
    ASSERT_EQ(runCli({conditions}).exitCode, 0);
    const QByteArray complete = readAll(csv);
    ASSERT_FALSE(complete.isEmpty());
    bool endedBeforeTheSignal = false;
    // Every 10 ms while the program starts and reads its settings, then more widely spaced
    // through the longer phases, until the run ends before the signal comes.
    for (int delay = 0; !endedBeforeTheSignal && delay <= 60000; delay = delay < 150 ? delay + 10 : delay * 5 / 4) {
        SCOPED_TRACE(std::to_string(delay) + " ms");
        QFile old(csv);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
        old.close();
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QProcess process;
        process.setChildProcessModifier([] {
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, SIGTERM);
            sigprocmask(SIG_BLOCK, &held, nullptr);
        });
        process.start(kCli, {QStringLiteral("run"), conditions});
        ASSERT_TRUE(process.waitForStarted());
        endedBeforeTheSignal = process.waitForFinished(delay) || hasEnded(process.processId());
        if (!endedBeforeTheSignal) ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed by the signal";
        const QByteArray content = readAll(csv);
        if (endedBeforeTheSignal) {
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_EQ(content, complete);
        } else if (process.exitCode() == 9) {
            EXPECT_EQ(content, "old\r\n") << "cancelled, yet the old file was replaced";
        } else {
            // The signal came once the new file had taken the old one's place: the run is done.
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_EQ(content, complete);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
    EXPECT_TRUE(endedBeforeTheSignal) << "the run did not end within the delays tried";
}

// Waits, for at most `limit` ms, until a file whose name starts with "." appears in the folder
// `watch` was made for: the finished file, named only for the moment before its rename.
bool hiddenFileAppears(int watch, int limit) {
    pollfd wait{watch, POLLIN, 0};
    QElapsedTimer waited;
    waited.start();
    while (!waited.hasExpired(limit)) {
        if (::poll(&wait, 1, int(limit - waited.elapsed())) <= 0) return false;
        alignas(inotify_event) char events[4096];
        const ssize_t read = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < read;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && event->name[0] == '.') return true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

// A termination signal at the very end of a run: before the new file replaces the old one the
// run is cancelled (9) and the old file stays; from the rename on the run has written its file
// (0), whatever comes after. Never both, never neither, and nothing left beside the file. The
// signal goes as the finished file gets the name it is renamed from, or a moment after, in
// many runs.
TEST_F(CliRunTest, ASignalAtTheEndOfARunNeverBreaksItsPromise) {
    const QString db = makeDatabase(orderDatabase(300));
    const QString conditions = writeConditions(db, QStringLiteral("受注"), {QStringLiteral("番号"), QStringLiteral("得意先")});
    ASSERT_EQ(runCli({conditions}).exitCode, 0);
    const QByteArray written = readAll(csv);
    ASSERT_FALSE(written.isEmpty());
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (int attempt = 0; attempt < 60; ++attempt) {
        const int signal = attempt % 2 ? SIGHUP : SIGTERM;
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        QFile old(csv);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old\r\n");
        old.close();
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE), 0);
        QProcess process;
        process.start(kCli, {QStringLiteral("run"), conditions});
        ASSERT_TRUE(process.waitForStarted());
        const bool seen = hiddenFileAppears(watch, 60000);
        ::close(watch);
        ASSERT_TRUE(seen) << "the run never named its finished file";
        // A few runs a moment after the name appeared, when the rename may be done.
        if (attempt % 3 == 2) std::this_thread::sleep_for(std::chrono::microseconds(50 * attempt));
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        const QByteArray content = readAll(csv);
        if (process.exitCode() == 9) {
            EXPECT_EQ(content, QByteArray("old\r\n")) << "cancelled, yet the old file was replaced";
        } else {
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_EQ(content, written) << "written, yet the file is not the new one";
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

TEST_F(CliRunTest, RefusesWrongArgumentsAndAMissingFile) {
    const struct {
        QStringList arguments;
        int exitCode;
        const char* saying;
    } cases[] = {
        {{}, 2, "usage: tolvik-cli run"},
        {{QStringLiteral("a.tkd"), QStringLiteral("--quotes"), QStringLiteral("maybe")}, 2, "usage: tolvik-cli run"},
        {{QStringLiteral("a.tkd"), QStringLiteral("--today"), QStringLiteral("2024-02-30")}, 2, "YYYY-MM-DD"},
        {{dir.filePath(QStringLiteral("none.tkd"))}, 1, ""},
        {{writeConditions(dir.filePath(QStringLiteral("none.mdb")), QStringLiteral("受注"), {QStringLiteral("番号")})}, 1,
         "3024: "},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(c.saying))) << run.standardError.toStdString();
        EXPECT_FALSE(run.standardError.trimmed().isEmpty());
    }
}

TEST_F(CliRunTest, AProtectedDatabaseRunsWithThePasswordOfItsFile) {
    mkmdb::Database db = orderDatabase(3);
    db.setPassword("合言葉 word");
    const QString conditions = writeConditions(makeDatabase(db), QStringLiteral("受注"), {QStringLiteral("番号")});
    const QString passwordFile = dir.filePath(QStringLiteral("password"));
    QFile file(passwordFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("合言葉 word\n");
    file.close();

    const CliRun refused = runCli({conditions});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.standardError.contains(QStringLiteral("パスワード"))) << refused.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(csv));

    const CliRun run = runCli({conditions, QStringLiteral("--password-file"), passwordFile});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(readText(csv), QStringLiteral("番号\r\n1\r\n2\r\n3\r\n"));
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("合言葉")));
}

TEST_F(CliRunTest, ProtectedDatabasesFromOtherProgramsRunWithTheirPassword) {
    const struct {
        const char* file;
        const char* table;
        const char* column;
        const char* csv;
    } cases[] = {
        {"passwordV2000.mdb", "Table1", "Data", "Data\r\n\"One\"\r\n\"Two\"\r\n\"Three\"\r\n"},
        {"protected/office-agile-4.2.accdb", "Table1", "Data", "Data\r\n\"One\"\r\n\"Two\"\r\n\"Three\"\r\n"},
        {"protected/V2010_with-password.accdb", "Table1", "Data", "Data\r\n\"One\"\r\n\"Two\"\r\n\"Three\"\r\n"},
    };
    const QString passwordFile = dir.filePath(QStringLiteral("password"));
    QFile file(passwordFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("password");
    file.close();
    for (const auto& c : cases) {
        const QString database = QStringLiteral(TOLVIK_TESTDATA_DIR "/") + QLatin1String(c.file);
        if (!QFile::exists(database)) GTEST_SKIP() << "shared test data not present";
        const QString conditions =
            writeConditions(database, QString::fromUtf8(c.table), {QString::fromUtf8(c.column)});
        EXPECT_EQ(runCli({conditions}).exitCode, 1) << c.file;
        const CliRun run = runCli({conditions, QStringLiteral("--password-file"), passwordFile});
        ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.standardError.toStdString();
        EXPECT_EQ(readText(csv), QString::fromUtf8(c.csv)) << c.file;
        QFile::remove(csv);
    }
}

// The bundled sample database, written by the build.
class SampleDatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(sample)) GTEST_SKIP() << "the sample database was not built: " << sample.toStdString();
    }

    CliRun run(const QString& entry, const QStringList& items, const QList<app::SearchInfo>& searches,
               const QList<app::KeyInfo>& keys) {
        app::AppState state;
        state.DbName = sample;
        state.CsvFile = csv;
        state.Query.TableName = entry;
        for (const QString& item : items) state.Query.Items.append({item});
        state.Query.Searches = searches;
        state.Query.Keys = keys;
        state.HeaderOn = 1;
        const QString conditions = dir.filePath(QStringLiteral("sample.tkd"));
        EXPECT_TRUE(condfile::writeConditionFile(conditions, state).ok());
        return runCli({conditions, QStringLiteral("--today"), QStringLiteral("2025-06-30")});
    }

    QStringList dataLines() const {
        QStringList lines = readText(csv).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()) << "the last line ends with CR LF";
        lines.removeFirst();
        return lines;
    }

    const QString sample = QStringLiteral(TOLVIK_BINARY_DIR "/sample/sample.mdb");
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("sample.csv"));
};

TEST_F(SampleDatabaseTest, ExportsATableWithConditionsAndTheQuotingOfEachType) {
    const CliRun result = run(QStringLiteral("受注"),
                              {QStringLiteral("受注ID"), QStringLiteral("受注日"), QStringLiteral("出荷済"),
                               QStringLiteral("数量"), QStringLiteral("割引率"), QStringLiteral("販売単価")},
                              {{QStringLiteral("受注日"), 6, QStringLiteral("#%%TODAY-1Y%%#"), QStringLiteral("#%%TODAY%%#"), 0},
                               {QStringLiteral("数量"), 2, QStringLiteral("0"), {}, 0}},
                              {{QStringLiteral("受注日"), 0}, {QStringLiteral("受注ID"), 0}});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(readText(csv).startsWith(QStringLiteral("受注ID,受注日,出荷済,数量,割引率,販売単価\r\n")));
    const QStringList lines = dataLines();
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpression form(QStringLiteral(
        "^\\d+,\"(\\d{4}/\\d{2}/\\d{2})( \\d{1,2}:\\d{2}:\\d{2})?\",\"(True|False)\",\"\\d+\",[-0-9.E]*,[-0-9.]*$"));
    QString previousDate;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const QString date = match.captured(1);
        EXPECT_GE(date, QStringLiteral("2024/06/30")) << line.toStdString();
        EXPECT_LE(date, QStringLiteral("2025/06/30")) << line.toStdString();
        EXPECT_GE(date, previousDate) << "sorted by date";
        previousDate = date;
    }
}

TEST_F(SampleDatabaseTest, ExportsAStoredQueryWithItsComputedColumnsBare) {
    const CliRun result = run(QStringLiteral("得意先別売上 *"),
                              {QStringLiteral("得意先名"), QStringLiteral("売上金額"), QStringLiteral("受注件数")}, {}, {});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(readText(csv).startsWith(QStringLiteral("得意先名,売上金額,受注件数\r\n")));
    const QStringList lines = dataLines();
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpression form(QStringLiteral("^\"[^\"]+\",(-?[0-9]+(\\.[0-9]{1,4})?),([0-9]+)$"));
    double previous = 1e300;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const double amount = match.captured(1).toDouble();
        EXPECT_LE(amount, previous) << "the query sorts by the amount, largest first";
        previous = amount;
    }
}

TEST(CliRunTestdataTest, ExportsFromNorthwind) {
    const QString nwind = QStringLiteral(TOLVIK_TESTDATA_DIR "/nwind.mdb");
    if (!QFile::exists(nwind)) GTEST_SKIP() << "shared test data not found: " << nwind.toStdString();
    QTemporaryDir dir;
    app::AppState state;
    state.DbName = nwind;
    state.CsvFile = dir.filePath(QStringLiteral("german customers.csv"));
    state.Query.TableName = QStringLiteral("Customers");
    state.Query.Items = {{QStringLiteral("CustomerID")}, {QStringLiteral("City")}};
    state.Query.Searches = {{QStringLiteral("Country"), 0, QStringLiteral("'Germany'"), {}, 0}};
    state.Query.Keys = {{QStringLiteral("CustomerID"), 0}};
    state.HeaderOn = 1;
    const QString conditions = dir.filePath(QStringLiteral("nwind.tkd"));
    ASSERT_TRUE(condfile::writeConditionFile(conditions, state).ok());
    const CliRun run = runCli({conditions});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QStringList lines = readText(state.CsvFile).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 11 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("CustomerID,City"));
    EXPECT_EQ(lines[1], QStringLiteral("\"ALFKI\",\"Berlin\""));
    EXPECT_EQ(lines[11], QStringLiteral("\"WANDK\",\"Stuttgart\""));
}

}  // namespace
}  // namespace tolvik
