#pragma once

// Runs routines and repeating timers once per frame, on the frame thread.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/routine.h"

namespace engine {

class TimerHandle {
  public:
    TimerHandle() = default;
    void Stop();
    bool IsRunning() const;

  private:
    friend class Scheduler;
    struct Timer;
    explicit TimerHandle(std::weak_ptr<Timer> t) : timer_(std::move(t)) {}
    std::weak_ptr<Timer> timer_;
};

class Scheduler {
  public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine at once up to its first wait. An owner (usually a node) stops it with
    // StopOwnedBy, which the node tree calls when the node is destroyed.
    RoutineHandle Start(Routine routine, const void* owner = nullptr);

    // Calls fn every `interval` seconds, first after `firstDelay` (0: in the next step).
    TimerHandle Every(double interval, std::function<void()> fn, double firstDelay = 0,
                      const void* owner = nullptr, bool realTime = false);

    void StopOwnedBy(const void* owner);
    void StopAll();

    // One frame: resumes every routine whose wait is over, then fires the due timers.
    void Step();

    // Real seconds until a routine or timer is due, as the clock runs now: 0 when a routine waits
    // for the next frame or a condition (checked every frame), infinity when nothing waits.
    double SecondsUntilDue() const;

    size_t RunningRoutines() const;
    size_t RunningTimers() const;
    const Clock& clock() const { return clock_; }

    // Used by the awaitables.
    void Suspend(detail::RoutineEntry& e, std::coroutine_handle<> h, detail::WaitKind kind,
                 double amount, std::function<bool()> predicate);

  private:
    struct Running {
        std::shared_ptr<detail::RoutineEntry> entry;
        Routine::Handle top;
    };
    bool Due(const detail::RoutineEntry& e) const;
    void Resume(detail::RoutineEntry& e);
    void Sweep();
    void Unindex(const detail::RoutineEntry& e);
    void Unindex(const TimerHandle::Timer& t);

    const Clock& clock_;
    std::vector<Running> running_;
    std::vector<std::shared_ptr<TimerHandle::Timer>> timers_;
    // What each owner runs, so that stopping an owner's work never scans everything that runs:
    // destroying thousands of nodes costs time linear in the nodes.
    std::unordered_map<const void*, std::vector<detail::RoutineEntry*>> routinesByOwner_;
    std::unordered_map<const void*, std::vector<TimerHandle::Timer*>> timersByOwner_;
    int resumeDepth_ = 0;
    bool stepping_ = false;
};

struct TimerHandle::Timer {
    double interval = 1;
    double next = 0;
    bool realTime = false;
    bool stopped = false;
    const void* owner = nullptr;
    std::function<void()> fn;
};

}  // namespace engine
