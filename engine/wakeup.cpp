#include "engine/wakeup.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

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
    std::atomic<bool> idle{false};       // the frame loop sleeps on the idle sleeper
    bool stayAwake = false;              // frame thread only
    std::atomic<void (*)(std::chrono::steady_clock::time_point)> sleep{nullptr};
    std::atomic<void (*)()> wake{nullptr};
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
        s.arrived.store(true, std::memory_order_seq_cst);
    }
    s.cv.notify_one();
    // Either the sleeping loop finds `arrived` set before it sleeps, or this finds `idle` set and
    // ends the sleep (both sequentially consistent).
    if (s.idle.load(std::memory_order_seq_cst))
        if (auto wake = s.wake.load(std::memory_order_acquire)) wake();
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

void StayAwake() {
    S().stayAwake = true;
}

bool TakeStayAwake() {
    State& s = S();
    return std::exchange(s.stayAwake, false);
}

void SetIdleSleeper(IdleSleeper sleeper) {
    State& s = S();
    s.wake.store(sleeper.wake, std::memory_order_release);
    s.sleep.store(sleeper.sleep, std::memory_order_release);
}

void SleepIdleUntil(std::chrono::steady_clock::time_point deadline) {
    State& s = S();
    auto sleep = s.sleep.load(std::memory_order_acquire);
    if (!sleep || !s.wake.load(std::memory_order_acquire)) {
        WaitUntil(deadline);
        return;
    }
    s.idle.store(true, std::memory_order_seq_cst);
    if (!s.arrived.load(std::memory_order_seq_cst)) sleep(deadline);
    s.idle.store(false, std::memory_order_seq_cst);
    // What arrived is for the next frame, as after WaitUntil.
    std::lock_guard lock(s.mutex);
    s.pending = false;
    s.arrived.store(false, std::memory_order_relaxed);
}

}  // namespace engine::wakeup
