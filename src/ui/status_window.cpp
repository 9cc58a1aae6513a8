// The progress window.

#include "ui/status_window.h"

#include "ui/form_conventions.h"
#include "ui/pointer_lift.h"
#include "ui/window_thread.h"
#include "ui_frmStatus.h"

#include <QCloseEvent>

namespace tolvik::ui {

namespace {

// The label is refreshed from the timer at this interval, so however fast lines are written it is
// redrawn at most 20 times a second.
constexpr int kRedrawMs = 50;

}  // namespace

StatusWindow::StatusWindow(app::AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state),
      ui_(std::make_unique<Ui::frmStatus>()) {
    ui_->setupUi(this);
    prepareForm(this);
    // The hourglass covers the whole window, and the cancel button gets the arrow back so that it
    // still looks clickable.
    setCursor(Qt::WaitCursor);
    ui_->cmdCancel->setCursor(Qt::ArrowCursor);
    // Cancel only raises the flag; the run sees it and ends, and then closes the window itself.
    connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { state_.CancelReq = 1; });
    redraw_.setInterval(kRedrawMs);
    connect(&redraw_, &QTimer::timeout, this, &StatusWindow::showCount);
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
    Frm_TopMost(*this);
}

StatusWindow::~StatusWindow() = default;

// The total is cleared because it is not known until the statement has been read; readingShown is
// emitted only once the window shows.
void StatusWindow::openForReading() {
    onThreadOf(*this, [this] {
        ui_->lblTotal->clear();
        count_ = 0;
        showCount();
        showWithOwnPointers();
        emit readingShown();
    });
}

void StatusWindow::open(int64_t total) {
    onThreadOf(*this, [this, total] {
        ui_->lblTotal->setText(QString::number(total));
        count_ = 0;
        showCount();
        showWithOwnPointers();
    });
}

// Safe to call from the worker thread: no widget is touched here, only the atomic is stored, and
// the timer's showCount reads it. The signal is emitted on the caller's thread.
void StatusWindow::setCount(int64_t count) {
    count_.store(count, std::memory_order_relaxed);
    emit countChanged(count);
}

// The timer is stopped before the last showCount, so the label holds the final count while the
// window is hidden.
void StatusWindow::hideForQuestion() {
    onThreadOf(*this, [this] {
        redraw_.stop();
        showCount();
        hide();
    });
}

void StatusWindow::showAfterQuestion() {
    onThreadOf(*this, [this] {
        show();
        redraw_.start();
    });
}

// A PointerLift is made only when none exists, so openForReading followed by open keeps one until
// close releases it.
void StatusWindow::showWithOwnPointers() {
    if (!pointer_) pointer_ = std::make_unique<PointerLift>();
    show();
    redraw_.start();
}

void StatusWindow::close() {
    onThreadOf(*this, [this] {
        redraw_.stop();
        showCount();
        hide();
        pointer_.reset();
    });
}

// Every close from the frame is refused; only close() hides the window.
void StatusWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void StatusWindow::showCount() { ui_->lblCount->setText(QString::number(count_.load(std::memory_order_relaxed))); }

}  // namespace tolvik::ui
