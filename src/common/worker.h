#pragma once
// Where long work runs while its user waits for it.

#include <functional>

namespace tolvik {

// Runs long work (reading a statement and writing its rows, waiting for another program) and
// returns once it has ended. A window runs it on a worker thread and waits for it in its
// event loop, so that it keeps drawing itself and takes "キャンセル"; a console runs it in place.
// The work touches no window: what it shows or asks goes through seams whose window
// implementations do it on the window's thread.
class Worker {
public:
    virtual ~Worker() = default;
    virtual void run(const std::function<void()>& work) = 0;
};

// Runs the work where the caller stands: a console's way, and a test's.
class InPlaceWorker final : public Worker {
public:
    void run(const std::function<void()>& work) override { work(); }
};

}  // namespace tolvik
