#pragma once

#include "common/worker.h"

namespace tolvik::test {

// Runs the work in place and counts how often it was handed work.
class CountingWorker final : public Worker {
public:
    void run(const std::function<void()>& work) override {
        ++runs;
        work();
    }
    int runs = 0;
};

}  // namespace tolvik::test
