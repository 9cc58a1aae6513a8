// Work that must end by itself: a read or write that waits for ever fails the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

namespace tolvik::test {

// Runs `work` on a thread of its own and answers its result. When it has not ended within
// `limit` the test program ends with a failure, since a thread blocked in the system (opening
// a pipe nobody writes, reading a device without end) cannot be stopped.
template <class Work>
auto finishesWithin(std::chrono::seconds limit, Work work) {
    auto done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "did not end within " << limit.count() << " s";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return done.get();
}

}  // namespace tolvik::test
