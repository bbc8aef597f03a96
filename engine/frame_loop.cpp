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
    auto seconds = [](double s) {
        return std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(s));
    };
    auto last = clock::now();
    // The time the loop chose to sleep is no stall: the frame after an idle sleep gets all of it.
    double slept = 0;
    while (!quit()) {
        auto start = clock::now();
        double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        wakeup::Clear();
        StepManual(std::min(dt, kMaxDelta + slept));
        slept = 0;
        const bool keptAwake = wakeup::TakeStayAwake();
        quietFrames_ = quiet_ && quiet_() && !keptAwake ? quietFrames_ + 1 : 0;
        if (frameSeconds_ <= 0) continue;
        if (quietFrames_ >= kQuietFrames) {
            // Nothing moves: sleep until the world's next due work, an event or a notification.
            const double due = world_.SecondsUntilDue();
            if (due > frameSeconds_) {
                slept = std::min(due, longestIdleWait_);
                wakeup::SleepIdleUntil(start + seconds(slept));
                continue;
            }
        }
        // Until the next frame is due, or sooner when something arrives for the game (a server
        // message waits for no frame to come round).
        wakeup::WaitUntil(start + seconds(frameSeconds_));
    }
}

}  // namespace engine
