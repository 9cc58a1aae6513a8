#pragma once

#include "export/export_rows.h"
#include "export/export_seams.h"
#include "export/run_inputs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <vector>

#include <sys/resource.h>

namespace tolvik::exporting::test {

// The inputs a run takes from the state as it starts, for a test that hands it rows itself.
inline RunInputs inputsOf(const app::AppState& state, QList<bool> quoted, const QString& csvPath) {
    return {state.Database, {}, {}, csvPath, std::move(quoted), state.HeaderOn == 1, state.MaxCount, state.CsvCharset, {}};
}

// A snapshot held in memory. Counting and moving to one record can be made to fail as they do
// on a damaged table.
class TableRows final : public ExportRows {
public:
    TableRows(QStringList names, std::vector<std::vector<mdb::Value>> records)
        : names_(std::move(names)), records_(std::move(records)) {}

    Result<void> moveLast() override {
        if (countingFails) return damaged();
        counted_ = static_cast<int64_t>(records_.size());
        return {};
    }
    int64_t recordCount() const override { return counted_; }
    Result<void> moveFirst() override {
        at_ = 0;
        return unreadable == 0 ? damaged() : Result<void>();
    }
    bool eof() const override { return at_ >= records_.size(); }
    Result<void> moveNext() override {
        return ++at_ == unreadable ? damaged() : Result<void>();
    }
    int fieldCount() const override { return static_cast<int>(names_.size()); }
    QString fieldName(int position) const override { return names_[position]; }
    const mdb::Value& value(int position) override { return records_[at_][position]; }
    void close() override { closed = true; }

    bool closed = false;
    bool countingFails = false;
    std::size_t unreadable = SIZE_MAX;

private:
    static Error damaged() { return {3343, QStringLiteral("壊れています")}; }

    QStringList names_;
    std::vector<std::vector<mdb::Value>> records_;
    std::size_t at_ = 0;
    int64_t counted_ = 0;
};

// Records what the progress window would show; cancels like its button after a given count.
class RecordingProgress final : public ExportProgress {
public:
    explicit RecordingProgress(app::AppState& state) : state_(state) {}

    void openForReading() override { isOpen = true; }
    void open(int64_t shownTotal) override {
        total = shownTotal;
        isOpen = true;
    }
    void setCount(int64_t shownCount) override {
        count = shownCount;
        if (cancelAtCount >= 0 && count >= cancelAtCount) state_.CancelReq = 1;
    }
    void hideForQuestion() override { events.append(QStringLiteral("hide")); }
    void showAfterQuestion() override { events.append(QStringLiteral("show")); }
    void close() override { isOpen = false; }

    int64_t cancelAtCount = -1;
    int64_t total = -1;
    int64_t count = 0;
    bool isOpen = false;
    QStringList events;

private:
    app::AppState& state_;
};

// Works in place, as a console does, noting for each piece of work whether the progress
// window showed; cancels like the progress window's button as the work starts when told.
class WatchedWorker final : public Worker {
public:
    WatchedWorker(app::AppState& state, const RecordingProgress& progress) : state_(state), progress_(progress) {}
    void run(const std::function<void()>& work) override {
        if (cancelAtStart) state_.CancelReq = 1;
        progressShown.append(progress_.isOpen);
        work();
    }
    bool cancelAtStart = false;
    QList<bool> progressShown;

private:
    app::AppState& state_;
    const RecordingProgress& progress_;
};

class RecordingScreenSaver final : public ScreenSaver {
public:
    void setActive(bool active) override { switches.append(active); }
    QList<bool> switches;
};

class RecordingCheckFailure final : public CheckFailureDisplay {
public:
    void show(const query::CheckFailure& failure) override { shown.append(failure); }
    QList<query::CheckFailure> shown;
};

// A preview that cancels or goes on as told, keeping the statement it was shown.
class ScriptedPreview final : public SqlPreview {
public:
    PreviewAnswer show(const QString& sql) override {
        shownSql = sql;
        return cancel ? PreviewAnswer::Cancel : PreviewAnswer::GoOn;
    }
    bool cancel = false;
    QString shownSql;
};

// Writes fail past this many bytes, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace tolvik::exporting::test
