#include "engine/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/wakeup.h"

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
        wakeup::Clear();
        StepManual(std::min(dt, kMaxDelta));
        if (frameSeconds_ > 0) {
            // Until the next frame is due, or sooner when something arrives for the game (a
            // server message waits for no frame to come round).
            auto next = start + std::chrono::duration_cast<clock::duration>(
                                    std::chrono::duration<double>(frameSeconds_));
            wakeup::WaitUntil(next);
        }
    }
}

}  // namespace engine
