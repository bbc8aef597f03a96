#include "engine/wakeup.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine::wakeup {

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool pending = false;
    std::atomic<bool> arrived{false};    // `pending`, readable without the lock
    std::atomic<bool> answerDue{false};  // a request went out this frame
};

State& S() {
    static State s;
    return s;
}

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

void Notify() {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        s.pending = true;
        s.arrived.store(true, std::memory_order_release);
    }
    s.cv.notify_one();
}

void Clear() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.pending = false;
    s.arrived.store(false, std::memory_order_relaxed);
}

void AnswerDue() {
    S().answerDue.store(true, std::memory_order_relaxed);
}

bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    State& s = S();
    if (s.answerDue.exchange(false, std::memory_order_relaxed)) {
        // The answer to a request comes within a fraction of a millisecond on a near server: the
        // loop stays awake for it a little while, rather than sleep and be woken a second time
        // after the I/O thread (on a busy machine a woken thread may wait for a processor).
        const auto until = std::min(deadline, std::chrono::steady_clock::now() + kAnswerWait);
        while (!s.arrived.load(std::memory_order_acquire) &&
               std::chrono::steady_clock::now() < until)
            Relax();
    }
    std::unique_lock lock(s.mutex);
    const bool woken = s.cv.wait_until(lock, deadline, [&] { return s.pending; });
    s.pending = false;
    s.arrived.store(false, std::memory_order_relaxed);
    return woken;
}

}  // namespace engine::wakeup
