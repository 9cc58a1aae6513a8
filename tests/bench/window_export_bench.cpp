// The export run from the window ("作成", the progress window shown on the offscreen
// platform) against tolvik-cli run of the same set-up on a 1,000,000-row, 10-column table,
// and the time from a click on "キャンセル" to the run's return. Prints both times, their
// ratio and the cancel latencies, during the statement's read and during the writing; checks
// that both runs wrote the same file.
//
//   build/tests/bench/window_export_bench [ROWS]
#include "order_table.h"
#include "measured_run.h"

#include "app/app_state.h"
#include "common/clock.h"
#include "condfile/condition_file.h"
#include "mdb/database.h"
#include "query/table_entries.h"
#include "ui/export_runner.h"
#include "ui/look.h"
#include "ui/message_box_prompter.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <sys/resource.h>

namespace {

using namespace tolvik;
using Clock = std::chrono::steady_clock;

class NoStatusLine final : public exporting::CheckFailureDisplay {
public:
    void show(const query::CheckFailure& failure) override {
        std::fprintf(stderr, "refused: %s\n", failure.message.toUtf8().constData());
    }
};

class NoScreenSaver final : public exporting::ScreenSaver {
public:
    void setActive(bool) override {}
};

class NoFileDialogs final : public FileDialogs {
public:
    QString Dlg_FileOpen(const FileDialogRequest&) override { return {}; }
};

class NoLauncher final : public desktop::Launcher {
public:
    bool start(const QString&, const QStringList&) override { return false; }
    std::unique_ptr<desktop::RunningProgram> startWatched(const QString&, const QStringList&) override {
        return nullptr;
    }
    void openWithDefaultApplication(const QString&, std::function<void()>) override {}
    bool openInTextEditor(const QString&) override { return false; }
    desktop::Association findAssociation(const QString&) override { return {}; }
    QStringList defaultApplicationCommand(const QString&) override { return {}; }
};

// User and system time of this process so far.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto secondsOf = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// When a click on "キャンセル" arrives: `delay` after the progress window showed for the
// statement's read, or after the first line was written.
struct CancelPoint {
    enum Phase { Reading, Writing } phase;
    std::chrono::milliseconds delay;
};

// The main window's part of a run: open the database, lay out every column of 受注, press
// "作成". `cancel` set: a click on "キャンセル" arrives from outside at that point; answers
// the seconds from the click to the run's return.
struct WindowRun {
    double seconds = 0;
    double cpuSeconds = 0;
    double cancelSeconds = 0;
    exporting::ExportResult result = exporting::ExportResult::NotWritten;
};

WindowRun runFromWindow(const QString& database, const QString& csv,
                        std::optional<CancelPoint> cancel) {
    const auto start = Clock::now();
    const double cpuAtStart = processorSeconds();
    app::AppState state;
    auto opened = mdb::Database::open(database);
    if (!opened) return {};
    state.Database = *opened;
    query::QuerySetup setup;
    setup.tableName = QStringLiteral("受注");
    setup.writeHeader = true;
    const Result<QList<query::FieldEntry>> fields = query::fieldsOfEntry(*state.Database, setup.tableName);
    if (!fields) return {};
    for (const query::FieldEntry& field : *fields) setup.outputs.append({field.name, field.type});

    ui::MessageBoxPrompter prompter;
    NoFileDialogs fileDialogs;
    ui::WindowContext context{state, prompter, fileDialogs, QString()};
    NoLauncher launcher;
    SystemClock clock;
    NoScreenSaver screenSaver;
    NoStatusLine statusLine;
    ui::ExportRunner runner(context, {launcher, clock, screenSaver, statusLine}, nullptr);

    // The user clicks at the cancel point, the click arriving as any outside event does.
    std::atomic<Clock::time_point::rep> clicked{0};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    ui::StatusWindow& status = runner.statusWindow();
    std::thread user;
    if (cancel) {
        // Watching every line costs the run a little, so only a run to be cancelled is watched.
        if (cancel->phase == CancelPoint::Reading)
            QObject::connect(&status, &ui::StatusWindow::readingShown, &status, [&started] { started = true; });
        else
            QObject::connect(
                &status, &ui::StatusWindow::countChanged, &status, [&started](qint64) { started = true; },
                Qt::DirectConnection);
        auto* button = status.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        user = std::thread([button, &clicked, &started, &finished, delay = cancel->delay] {
            while (!started && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(delay);
            if (finished) return;
            clicked = Clock::now().time_since_epoch().count();
            QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        });
    }
    WindowRun run;
    run.result = runner.createCsv(setup, csv);
    const auto end = Clock::now();
    finished = true;
    if (user.joinable()) user.join();
    run.seconds = std::chrono::duration<double>(end - start).count();
    run.cpuSeconds = processorSeconds() - cpuAtStart;
    if (clicked != 0)
        run.cancelSeconds =
            std::chrono::duration<double>(end - Clock::time_point(Clock::duration(clicked.load()))).count();
    return run;
}

bool sameFile(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly) && first.readAll() == second.readAll();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::applyLook(application);
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const QString database = bench::orderDatabase(rows);
    const QString folder = QFileInfo(database).path();

    app::AppState saved;
    saved.DbName = database;
    saved.CsvFile = folder + QStringLiteral("/window_cli.csv");
    saved.Query.TableName = QStringLiteral("受注");
    for (const char* name : bench::kOrderColumns) saved.Query.Items.append({QString::fromUtf8(name)});
    saved.HeaderOn = 1;
    const QString conditions = folder + QStringLiteral("/window_all.tkd");
    if (!condfile::writeConditionFile(conditions, saved).ok()) return 1;
    const QString windowCsv = folder + QStringLiteral("/window_run.csv");

    // Alternating runs on a shared machine; the best of each is the figure.
    constexpr int kRounds = 5;
    const std::string cli = TOLVIK_BINARY_DIR "/src/cli/tolvik-cli";
    double cliBest = 1e9;
    double windowBest = 1e9;
    double cliCpuBest = 1e9;
    double windowCpuBest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const bench::Measured measured = bench::measure({cli, "run", conditions.toStdString()}, "/dev/null");
        if (measured.exitCode != 0) return 1;
        cliBest = std::min(cliBest, measured.seconds);
        cliCpuBest = std::min(cliCpuBest, measured.cpuSeconds);
        const WindowRun window = runFromWindow(database, windowCsv, std::nullopt);
        if (window.result != exporting::ExportResult::Written) return 1;
        windowBest = std::min(windowBest, window.seconds);
        windowCpuBest = std::min(windowCpuBest, window.cpuSeconds);
        std::printf("round %d: tolvik-cli run %.2f s (processor %.2f s), window %.2f s (processor %.2f s)\n",
                    round + 1, measured.seconds, measured.cpuSeconds, window.seconds, window.cpuSeconds);
    }
    const bool same = sameFile(saved.CsvFile, windowCsv);

    double cancelWorst = 0;
    using std::chrono::milliseconds;
    const CancelPoint cancelPoints[] = {
        {CancelPoint::Reading, milliseconds(300)}, {CancelPoint::Writing, milliseconds(100)},
        {CancelPoint::Writing, milliseconds(500)}, {CancelPoint::Writing, milliseconds(1000)},
        {CancelPoint::Writing, milliseconds(1500)},
    };
    for (const CancelPoint& point : cancelPoints) {
        const WindowRun cancelled = runFromWindow(database, windowCsv, point);
        const char* phase = point.phase == CancelPoint::Reading ? "read" : "writing";
        const int delay = static_cast<int>(point.delay.count());
        if (cancelled.result != exporting::ExportResult::Cancelled) {
            std::printf("cancel %d ms into the %s: the run had ended (%d)\n", delay, phase, static_cast<int>(cancelled.result));
            continue;
        }
        std::printf("cancel %d ms into the %s: returned %.1f ms after the click\n", delay, phase, cancelled.cancelSeconds * 1000);
        cancelWorst = std::max(cancelWorst, cancelled.cancelSeconds);
    }

    std::printf("rows:                              %llu (10 columns)\n", static_cast<unsigned long long>(rows));
    std::printf("tolvik-cli run (best of %d):        %.2f s\n", kRounds, cliBest);
    std::printf("window run, progress shown (best): %.2f s\n", windowBest);
    std::printf("window / tolvik-cli:               %.3f (goal <= 1.05)\n", windowBest / cliBest);
    std::printf("processor time, best of %d:         tolvik-cli %.2f s, window %.2f s, ratio %.3f\n", kRounds, cliCpuBest,
                windowCpuBest, windowCpuBest / cliCpuBest);
    std::printf("same CSV file from both:           %s\n", same ? "yes" : "NO");
    std::printf("cancel click to return (worst):    %.1f ms (goal <= 100)\n", cancelWorst * 1000);
    return same ? 0 : 1;
}
