// frmStatus, the progress window of a CSV export run: lines written, the total, and cancel.
#pragma once

#include "export/export_seams.h"

#include "app/app_state.h"

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

namespace Ui {
class frmStatus;
}

namespace tolvik::ui {

class PointerLift;

// Shown while the run reads its statement and writes its rows on a worker thread. The run
// may call it from that thread: what it shows happens on the window's thread, and a count
// only is remembered there, the label showing it every 50 ms, so that a row costs the run
// next to nothing. "キャンセル" sets AppState's CancelReq.
class StatusWindow final : public QWidget, public exporting::ExportProgress {
    Q_OBJECT
public:
    explicit StatusWindow(app::AppState& state, QWidget* parent = nullptr);
    ~StatusWindow() override;

    // The total stays empty until the statement is read.
    void openForReading() override;
    void open(int64_t total) override;
    void setCount(int64_t count) override;
    void hideForQuestion() override;
    void showAfterQuestion() override;
    void close() override;

protected:
    // The window has no close box; only the run closes it.
    void closeEvent(QCloseEvent* event) override;

signals:
    // Shown for the statement's read, for whoever watches the run.
    void readingShown();
    // Every line written, on the thread that writes it, for whoever watches the run (a test
    // cancelling after n lines connects directly).
    void countChanged(qint64 count);

private:
    void showWithOwnPointers();
    void showCount();

    app::AppState& state_;
    std::unique_ptr<Ui::frmStatus> ui_;
    std::atomic<int64_t> count_{0};
    QTimer redraw_;
    // While the window shows, its own pointers apply: the hourglass over it, normal over the
    // cancel button.
    std::unique_ptr<PointerLift> pointer_;
};

}  // namespace tolvik::ui
