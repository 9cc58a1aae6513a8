// The progress window.

#include "ui/status_window.h"

#include "ui/form_conventions.h"
#include "ui/pointer_lift.h"
#include "ui_frmStatus.h"

#include <QApplication>
#include <QCloseEvent>

namespace tolvik::ui {

namespace {

constexpr qint64 kRedrawMs = 50;

}  // namespace

StatusWindow::StatusWindow(AppState& state, std::chrono::milliseconds eventInterval, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state),
      ui_(std::make_unique<Ui::frmStatus>()),
      eventInterval_(eventInterval) {
    ui_->setupUi(this);
    prepareForm(this);
    setCursor(Qt::WaitCursor);
    ui_->cmdCancel->setCursor(Qt::ArrowCursor);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { state_.CancelReq = 1; });
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
    Frm_TopMost(*this);
}

StatusWindow::~StatusWindow() = default;

void StatusWindow::openForReading() {
    ui_->lblTotal->clear();
    count_ = 0;
    showCount();
    showWithOwnPointers();
    emit readingShown();
}

void StatusWindow::open(int64_t total) {
    ui_->lblTotal->setText(QString::number(total));
    count_ = 0;
    showCount();
    showWithOwnPointers();
    // The run's first pass draws the window at once.
    sinceEvents_.invalidate();
}

void StatusWindow::setCount(int64_t count) {
    count_ = count;
    emit countChanged(count);
}

// The label is drawn only while events are handled, so its text is set just before, which
// keeps the clock out of every row.
void StatusWindow::processPendingEvents() {
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < eventInterval_.count()) return;
    if (!sinceDrawn_.isValid() || sinceDrawn_.elapsed() >= kRedrawMs) showCount();
    QApplication::processEvents();
    sinceEvents_.start();
}

void StatusWindow::hideForQuestion() {
    showCount();
    hide();
}

void StatusWindow::showAfterQuestion() { show(); }

void StatusWindow::showWithOwnPointers() {
    if (!pointer_) pointer_ = std::make_unique<PointerLift>();
    show();
}

void StatusWindow::close() {
    showCount();
    hide();
    pointer_.reset();
}

void StatusWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void StatusWindow::showCount() {
    ui_->lblCount->setText(QString::number(count_));
    sinceDrawn_.start();
}

}  // namespace tolvik::ui
