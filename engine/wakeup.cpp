#include "engine/wakeup.h"

#include <condition_variable>
#include <mutex>

namespace engine::wakeup {

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool pending = false;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Notify() {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        s.pending = true;
    }
    s.cv.notify_one();
}

void Clear() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.pending = false;
}

bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    const bool woken = s.cv.wait_until(lock, deadline, [&] { return s.pending; });
    s.pending = false;
    return woken;
}

}  // namespace engine::wakeup
