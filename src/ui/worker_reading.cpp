// Reading on a worker thread; input outside the progress window held back meanwhile.

#include "ui/worker_reading.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <memory>

namespace tolvik::ui {

namespace {

bool isUserAction(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// While it lives, drops the user's actions on every widget outside one window.
class InputOnlyTo final : public QObject {
public:
    explicit InputOnlyTo(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~InputOnlyTo() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!isUserAction(event->type())) return false;
        const auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || widget->window() == &window_) return false;
        // Ignored, so that a window's close is refused rather than taken as accepted.
        event->ignore();
        return true;
    }

private:
    QWidget& window_;
};

}  // namespace

void WorkerReading::run(const std::function<void()>& read) {
    const InputOnlyTo onlyProgress(progressWindow_);
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create(read));
    // Queued to this thread: a read that ends before the loop starts still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
}

}  // namespace tolvik::ui
