#pragma once
// The request to stop a long run, shared by whoever asks and the run that obeys.

#include <atomic>
#include <cstdint>

namespace tolvik {

// Holds 1 once a stop is asked for, 0 otherwise, like the program's other flags. Safe to set
// from another thread (a progress window over a run on a worker thread) and from a signal
// handler (Ctrl+C), and to read from the run and from the engine while a statement is read.
// A copy takes the value at that moment.
class CancelFlag {
public:
    CancelFlag() = default;
    CancelFlag(const CancelFlag& other) noexcept : value_(other.value_.load()) {}
    CancelFlag& operator=(const CancelFlag& other) noexcept {
        value_.store(other.value_.load());
        return *this;
    }
    CancelFlag& operator=(int16_t value) noexcept {
        value_.store(value);
        return *this;
    }
    operator int16_t() const noexcept { return value_.load(); }

private:
    std::atomic<int16_t> value_{0};
    static_assert(std::atomic<int16_t>::is_always_lock_free, "set from a signal handler");
};

}  // namespace tolvik
