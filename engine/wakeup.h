#pragma once

// The frame loop waits for the next frame, or less: any thread that hands the game something to
// handle (a server message in the socket's inbox, a finished request, a decoded picture) wakes it,
// and the next frame runs at once. Nothing else changes: the frame handles what arrived as any
// frame does.

#include <chrono>

namespace engine::wakeup {

// From any thread: something arrived for the next frame.
void Notify();
// The frame loop, before a frame handles what arrived: notifications up to now are for it.
void Clear();
// The frame sent a request whose answer comes soon: the next wait first stays awake for it for up
// to kAnswerWait.
void AnswerDue();
inline constexpr std::chrono::microseconds kAnswerWait{200};
// Waits until `deadline` or a notification, whichever comes first; true for a notification.
bool WaitUntil(std::chrono::steady_clock::time_point deadline);

// On the frame thread, during a frame: something is polled once a frame while it is in progress
// (a transfer, a fetch), so the frame loop must not slow down after this frame.
void StayAwake();
// Whether StayAwake was called since the last call of this (the frame loop asks once a frame).
bool TakeStayAwake();

// A frame loop with nothing to draw sleeps longer, and then on the platform's own queue (a
// window's events) when it has one: `sleep` waits up to a deadline or until an event, `wake`
// (called from any thread, also after the window is gone) ends that sleep. Without one, the
// idle wait is WaitUntil's.
struct IdleSleeper {
    void (*sleep)(std::chrono::steady_clock::time_point deadline) = nullptr;
    void (*wake)() = nullptr;
};
void SetIdleSleeper(IdleSleeper sleeper);
// Waits until `deadline`, a notification, or the platform's next event.
void SleepIdleUntil(std::chrono::steady_clock::time_point deadline);

}  // namespace engine::wakeup
