// frmStatus, the progress window of a CSV export run: lines written, the total, and cancel.
#pragma once

#include "export/export_seams.h"

#include "app/app_state.h"

#include <QElapsedTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace Ui {
class frmStatus;
}

namespace tolvik::ui {

class PointerLift;

// Shown while the statement is read (on a worker thread, see WorkerReading) and while the
// rows are written. The run writes on the window's thread and calls processPendingEvents()
// before every row; handling events that often would cost more than writing the row, so
// events are handled when `eventInterval` has passed since the last time (a click on
// "キャンセル" thus reaches the run within that interval), and the count label is redrawn at
// most every 50 ms.
class StatusWindow final : public QWidget, public exporting::ExportProgress {
    Q_OBJECT
public:
    explicit StatusWindow(AppState& state, std::chrono::milliseconds eventInterval = std::chrono::milliseconds(10),
                          QWidget* parent = nullptr);
    ~StatusWindow() override;

    // The total stays empty until the statement is read.
    void openForReading() override;
    void open(int64_t total) override;
    void setCount(int64_t count) override;
    void processPendingEvents() override;
    void hideForQuestion() override;
    void showAfterQuestion() override;
    void close() override;

protected:
    // The window has no close box; only the run closes it.
    void closeEvent(QCloseEvent* event) override;

signals:
    // Shown for the statement's read, for whoever watches the run.
    void readingShown();
    // Every line written, for whoever watches the run (a test cancelling after n lines).
    void countChanged(qint64 count);

private:
    void showWithOwnPointers();
    void showCount();

    AppState& state_;
    std::unique_ptr<Ui::frmStatus> ui_;
    std::chrono::milliseconds eventInterval_;
    QElapsedTimer sinceEvents_;
    QElapsedTimer sinceDrawn_;
    int64_t count_ = 0;
    // While the window shows, its own pointers apply: the hourglass over it, normal over the
    // cancel button.
    std::unique_ptr<PointerLift> pointer_;
};

}  // namespace tolvik::ui
