#pragma once

// Routines: C++20 coroutines resumed by the scheduler once per frame.
//
//   engine::Routine Blink(Node* n) {
//       co_await engine::Seconds(0.5);      // game seconds (follow the time scale)
//       co_await engine::RealSeconds(0.1);  // real seconds
//       co_await engine::NextFrame();
//       co_await engine::Until([&] { return ready; });
//       co_await OtherRoutine();            // runs the other routine to its end first
//   }
//   auto handle = world.scheduler().Start(Blink(node), node);  // stops with the node
//
// GCC 12 can destroy a temporary of a co_await expression twice. Keep owning values (a lambda
// that captures a shared_ptr, a std::string, ...) out of the expression: name the awaiter first,
//   auto ready = engine::Until([weak] { return weak.expired(); });
//   co_await ready;
// Lambdas that capture by reference or plain pointers are safe either way.

#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

class Scheduler;

namespace detail {

enum class WaitKind { NextFrame, GameTime, RealTime, Predicate };

// What the innermost suspended frame of a running routine waits for.
struct RoutineEntry {
    std::coroutine_handle<> current;  // the frame to resume
    WaitKind kind = WaitKind::NextFrame;
    double until = 0;
    std::function<bool()> predicate;
    uint64_t suspendedFrame = 0;  // a wait never resumes in the frame that started it
    bool done = false;
    bool stopped = false;
    const void* owner = nullptr;
    Scheduler* scheduler = nullptr;
    std::coroutine_handle<> top;  // the routine's outermost frame
    bool frameDestroyed = false;  // its owner went and took the frame with it
};

}  // namespace detail

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        detail::RoutineEntry* entry = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it inside the awaiting one until it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        h_.promise().entry = parent.promise().entry;
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() const noexcept {}

    bool Valid() const { return static_cast<bool>(h_); }

  private:
    friend class Scheduler;
    explicit Routine(Handle h) : h_(h) {}
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    Handle h_;
};

// A started routine; copies share it. Stopping is safe at any time, also from inside it.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    void Stop();
    bool IsRunning() const;

  private:
    friend class Scheduler;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineEntry> e) : entry_(std::move(e)) {}
    std::weak_ptr<detail::RoutineEntry> entry_;
};

namespace detail {

struct WaitAwaiter {
    WaitKind kind;
    double amount = 0;
    std::function<bool()> predicate;

    bool await_ready() const noexcept {
        return kind == WaitKind::Predicate && predicate && predicate();
    }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

}  // namespace detail

inline detail::WaitAwaiter Seconds(double s) {
    return {detail::WaitKind::GameTime, s, {}};
}
inline detail::WaitAwaiter RealSeconds(double s) {
    return {detail::WaitKind::RealTime, s, {}};
}
inline detail::WaitAwaiter NextFrame() {
    return {detail::WaitKind::NextFrame, 0, {}};
}
inline detail::WaitAwaiter Until(std::function<bool()> pred) {
    return {detail::WaitKind::Predicate, 0, std::move(pred)};
}

}  // namespace engine
