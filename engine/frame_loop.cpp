/*
 * Steps the world between the two frame hooks; the real-time loop measures and caps the delta,
 * then goes through the same StepManual as callers with their own delta.
 */
#include "engine/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

void FrameLoop::StepManual(double dt) {
    if (before_) before_();
    world_.Step(dt);
    if (after_) after_();
}

void FrameLoop::Run(const std::function<bool()>& quit) {
    using clock = std::chrono::steady_clock;
    constexpr double kMaxDelta = 0.1;
    auto last = clock::now();
    while (!quit()) {
        auto start = clock::now();
        double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        StepManual(std::min(dt, kMaxDelta));
        if (frameSeconds_ > 0) {
            // Counted from the frame's start: at 60 fps, 5 ms of work leaves about 11.7 ms of
            // sleep.
            auto next = start + std::chrono::duration_cast<clock::duration>(
                                    std::chrono::duration<double>(frameSeconds_));
            std::this_thread::sleep_until(next);
        }
    }
}

}  // namespace engine
