/*
 * Drives coroutines and repeating callbacks from one Step per frame, timed by a clock it only
 * reads. Start links a coroutine's promise to a shared record; a wait writes the handle to resume
 * and what it waits for into that record, and Due reads them back in a later frame. Stopping sets
 * a flag, and Sweep later drops the record and destroys the frame; StopOwnedBy may destroy frames
 * sooner, when no routine or step is running. The frameDestroyed flag keeps these paths from
 * destroying one frame twice.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/log.h"

namespace engine {

namespace {
// Slack for rounding in summed clock times: ten steps of 0.1 add up to 0.9999999999999999, which
// still counts as having reached 1.0.
constexpr double kEpsilon = 1e-9;
}

// --- Routine -----------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

// Rethrows the current exception to learn its type and logs it. Marking the record done makes
// FinalAwaiter skip the continuation, so an error in an awaited routine ends the whole chain
// instead of returning to the routine that awaited it.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& ex) {
        log::Error("routine stopped by an error: {}", ex.what());
    } catch (...) {
        log::Error("routine stopped by an unknown error");
    }
    if (entry) entry->done = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // An awaited routine hands control straight to its continuation, unless the record was stopped
    // or failed meanwhile. The outermost routine has none: it marks the record done, and control
    // returns to Resume.
    if (p.continuation && p.entry && !p.entry->done && !p.entry->stopped) return p.continuation;
    if (p.entry && !p.continuation) p.entry->done = true;
    return std::noop_coroutine();
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    RoutineEntry* e = h.promise().entry;
    if (e && e->scheduler) e->scheduler->Suspend(*e, h, kind, amount, std::move(predicate));
}

void RoutineHandle::Stop() {
    // Only a mark, since the frame may be the one running now; Sweep destroys it later.
    if (auto e = entry_.lock()) e->stopped = true;
}

bool RoutineHandle::IsRunning() const {
    auto e = entry_.lock();
    return e && !e->done && !e->stopped;
}

void TimerHandle::Stop() {
    if (auto t = timer_.lock()) t->stopped = true;
}

bool TimerHandle::IsRunning() const {
    auto t = timer_.lock();
    return t && !t->stopped;
}

// --- Scheduler ---------------------------------------------------------------------------------

Scheduler::~Scheduler() {
    // StopOwnedBy may have destroyed a frame whose record still waits for a sweep.
    for (Running& r : running_)
        if (r.top && !r.entry->frameDestroyed) r.top.destroy();
}

RoutineHandle Scheduler::Start(Routine routine, const void* owner) {
    if (!routine.Valid()) return {};
    auto entry = std::make_shared<detail::RoutineEntry>();
    entry->owner = owner;
    entry->scheduler = this;
    Routine::Handle top = routine.Release();
    top.promise().entry = entry.get();
    entry->current = top;
    entry->top = top;
    running_.push_back({entry, top});
    if (owner) routinesByOwner_[owner].push_back(entry.get());
    Resume(*entry);
    return RoutineHandle(entry);
}

TimerHandle Scheduler::Every(double interval, std::function<void()> fn, double firstDelay,
                             const void* owner, bool realTime) {
    auto t = std::make_shared<TimerHandle::Timer>();
    // Zero or less becomes 0, which makes Step fire the timer in every step once it is due.
    t->interval = interval > 0 ? interval : 0;
    t->realTime = realTime;
    t->owner = owner;
    t->fn = std::move(fn);
    t->next = (realTime ? clock_.realTime : clock_.time) + std::max(0.0, firstDelay);
    timers_.push_back(t);
    if (owner) timersByOwner_[owner].push_back(t.get());
    return TimerHandle(t);
}

void Scheduler::Suspend(detail::RoutineEntry& e, std::coroutine_handle<> h, detail::WaitKind kind,
                        double amount, std::function<bool()> predicate) {
    e.current = h;
    e.kind = kind;
    // Due compares this with the frame count, so a routine does not run on in the frame it
    // suspended in.
    e.suspendedFrame = clock_.frameCount;
    e.predicate = std::move(predicate);
    // Waits are kept as absolute times on their own clock: 2 seconds asked for at 10 fall due at
    // 12.
    if (kind == detail::WaitKind::GameTime) e.until = clock_.time + amount;
    if (kind == detail::WaitKind::RealTime) e.until = clock_.realTime + amount;
}

double Scheduler::SecondsUntilDue() const {
    double soonest = std::numeric_limits<double>::infinity();
    // Game seconds turn into real ones at the time scale; a stopped game clock never comes due.
    auto inReal = [this](double gameSeconds) {
        if (clock_.timeScale <= 0) return std::numeric_limits<double>::infinity();
        // At scale 0.5, 3 game seconds take 6 real ones.
        return gameSeconds / clock_.timeScale;
    };
    for (const Running& r : running_) {
        const detail::RoutineEntry& e = *r.entry;
        if (e.done || e.stopped) continue;
        switch (e.kind) {
            case detail::WaitKind::NextFrame:
            case detail::WaitKind::Predicate:
                return 0;
            case detail::WaitKind::GameTime:
                soonest = std::min(soonest, inReal(e.until - clock_.time));
                break;
            case detail::WaitKind::RealTime:
                soonest = std::min(soonest, e.until - clock_.realTime);
                break;
        }
    }
    for (const auto& t : timers_) {
        if (t->stopped) continue;
        soonest = std::min(soonest,
                           t->realTime ? t->next - clock_.realTime : inReal(t->next - clock_.time));
    }
    // An overdue wait gives a negative number, which counts as due now.
    return std::max(0.0, soonest);
}

bool Scheduler::Due(const detail::RoutineEntry& e) const {
    if (e.done || e.stopped || clock_.frameCount <= e.suspendedFrame) return false;
    switch (e.kind) {
        case detail::WaitKind::NextFrame:
            return true;
        case detail::WaitKind::GameTime:
            return clock_.time + kEpsilon >= e.until;
        case detail::WaitKind::RealTime:
            return clock_.realTime + kEpsilon >= e.until;
        case detail::WaitKind::Predicate:
            try {
                // An empty condition, or one that throws a std::exception, counts as not met and
                // is looked at again in the next step.
                return e.predicate && e.predicate();
            } catch (const std::exception& ex) {
                log::Error("routine wait condition failed: {}", ex.what());
                return false;
            }
    }
    return false;
}

void Scheduler::Resume(detail::RoutineEntry& e) {
    // Counts nested resumes, since a routine may start another. While it is above 0, StopOwnedBy
    // and StopAll leave the frames alone, as one of them may be on the call stack.
    ++resumeDepth_;
    e.current.resume();
    --resumeDepth_;
}

void Scheduler::Step() {
    stepping_ = true;
    // Index loop: routines started while stepping are appended and wait for a later frame.
    for (size_t i = 0; i < running_.size(); ++i) {
        // A copy, since a routine that starts another can make running_ reallocate.
        std::shared_ptr<detail::RoutineEntry> e = running_[i].entry;
        if (Due(*e)) Resume(*e);
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        std::shared_ptr<TimerHandle::Timer> t = timers_[i];
        if (t->stopped) continue;
        double now = t->realTime ? clock_.realTime : clock_.time;
        if (now + kEpsilon < t->next) continue;
        // The next time follows from the planned one, not from now, so lateness does not add up.
        // With interval 0.5, next 1.0 and now 2.2 it becomes 1.5, and the timer fires once per
        // step until it has caught up. It is set before the call, so it holds even if fn throws.
        t->next = t->interval > 0 ? t->next + t->interval : now;
        try {
            t->fn();
        } catch (const std::exception& ex) {
            log::Error("timer callback failed: {}", ex.what());
        }
    }
    stepping_ = false;
    Sweep();
}

void Scheduler::Sweep() {
    std::vector<Routine::Handle> finished;
    std::erase_if(running_, [&](Running& r) {
        if (!r.entry->done && !r.entry->stopped) return false;
        // Marked destroyed before it happens, so a destructor that reaches StopOwnedBy cannot
        // destroy the same frame again.
        if (!r.entry->frameDestroyed) finished.push_back(r.top);
        r.entry->frameDestroyed = true;
        Unindex(*r.entry);
        return true;
    });
    // Destroying a frame can run destructors that start or stop routines; do it last.
    for (Routine::Handle h : finished) h.destroy();
    std::erase_if(timers_, [this](const auto& t) {
        if (!t->stopped) return false;
        Unindex(*t);
        return true;
    });
}

void Scheduler::StopOwnedBy(const void* owner) {
    if (!owner) return;
    std::vector<std::coroutine_handle<>> frames;
    if (auto it = routinesByOwner_.find(owner); it != routinesByOwner_.end()) {
        // The list leaves the index first: destructors run below may start work for the same
        // owner, which then gets a list of its own.
        std::vector<detail::RoutineEntry*> entries = std::move(it->second);
        routinesByOwner_.erase(it);
        // Outside a resume, the frames go now, while what they point at still lives; the records
        // themselves leave at the next sweep.
        const bool destroyNow = resumeDepth_ == 0 && !stepping_;
        for (detail::RoutineEntry* e : entries) {
            e->stopped = true;
            if (destroyNow && !e->frameDestroyed && e->top) {
                e->frameDestroyed = true;
                frames.push_back(e->top);
            }
        }
    }
    if (auto it = timersByOwner_.find(owner); it != timersByOwner_.end()) {
        for (TimerHandle::Timer* t : it->second) t->stopped = true;
        timersByOwner_.erase(it);
    }
    // Destroying a frame can run destructors that start or stop routines; do it last.
    for (std::coroutine_handle<> h : frames) h.destroy();
}

void Scheduler::StopAll() {
    for (Running& r : running_) r.entry->stopped = true;
    for (auto& t : timers_) t->stopped = true;
    // From inside a routine or callback the marks are enough, and the Sweep at the end of a Step
    // does the rest.
    if (resumeDepth_ == 0 && !stepping_) Sweep();
}

void Scheduler::Unindex(const detail::RoutineEntry& e) {
    if (!e.owner) return;
    auto it = routinesByOwner_.find(e.owner);
    // StopOwnedBy may already have dropped the owner's whole list.
    if (it == routinesByOwner_.end()) return;
    std::erase(it->second, &e);
    if (it->second.empty()) routinesByOwner_.erase(it);
}

void Scheduler::Unindex(const TimerHandle::Timer& t) {
    if (!t.owner) return;
    auto it = timersByOwner_.find(t.owner);
    if (it == timersByOwner_.end()) return;
    std::erase(it->second, &t);
    if (it->second.empty()) timersByOwner_.erase(it);
}

size_t Scheduler::RunningRoutines() const {
    return std::count_if(running_.begin(), running_.end(),
                         [](const Running& r) { return !r.entry->done && !r.entry->stopped; });
}

size_t Scheduler::RunningTimers() const {
    return std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->stopped; });
}

}  // namespace engine
