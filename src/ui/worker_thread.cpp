// The worker thread; input outside one window held back, closing put off.

#include "ui/worker_thread.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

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
        return true;
    default:
        return false;
    }
}

}  // namespace

// While it lives, drops the user's actions on every window but one and the boxes the work
// opens (modal: the toolkit keeps them on top of the rest), and puts off closing.
class InputOnlyTo final : public QObject {
public:
    explicit InputOnlyTo(WorkerThread& worker) : worker_(worker) { qApp->installEventFilter(this); }
    ~InputOnlyTo() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const bool closing = event->type() == QEvent::Close;
        if (!closing && !isUserAction(event->type())) return false;
        const auto* widget = qobject_cast<QWidget*>(target);
        if (!widget) return false;
        QWidget* window = widget->window();
        if (window == &worker_.inputWindow_ || window->isModal()) return false;
        if (closing && widget->isWindow()) {
            if (!worker_.putOff_.contains(window)) worker_.putOff_.append(window);
            if (worker_.cancel_) *worker_.cancel_ = 1;
        }
        // Ignored, so that a close is refused rather than taken as accepted.
        event->ignore();
        return true;
    }

private:
    WorkerThread& worker_;
};

void WorkerThread::run(const std::function<void()>& work) {
    const InputOnlyTo onlyOneWindow(*this);
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create(work));
    // Queued to this thread: work that ends before the loop starts still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
}

void WorkerThread::closeWindowsPutOff() {
    const QList<QPointer<QWidget>> windows = std::exchange(putOff_, {});
    for (const QPointer<QWidget>& window : windows)
        if (window) window->close();
}

}  // namespace tolvik::ui
