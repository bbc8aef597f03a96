#pragma once

// Drives a world: in real time at a target frame rate (window and bot runs), or by hand with a
// chosen delta (tests, the headless mode with a manual clock).

#include <functional>

#include "engine/world.h"

namespace engine {

class FrameLoop {
  public:
    explicit FrameLoop(World& world, double targetFps = 60) : world_(world) {
        SetTargetFps(targetFps);
    }

    void SetTargetFps(double fps) { frameSeconds_ = fps > 0 ? 1.0 / fps : 0; }
    double frameSeconds() const { return frameSeconds_; }

    // Work done around every frame: the platform's events before, drawing after.
    void SetBeforeFrame(std::function<void()> fn) { before_ = std::move(fn); }
    void SetAfterFrame(std::function<void()> fn) { after_ = std::move(fn); }

    // Whether the frame that just ended showed nothing new (nothing drawn). After kQuietFrames
    // such frames in a row, with none of the world's work due (engine/world.h) and nothing kept
    // awake (engine/wakeup.h), the loop sleeps until an event, a notification or the next due
    // work, for at most the longest idle wait, instead of waking for every frame.
    void SetQuietCheck(std::function<bool()> fn) { quiet_ = std::move(fn); }
    // What is polled once a frame without waking the loop (the automation port) waits at most
    // this long (0.1 s).
    void SetLongestIdleWait(double seconds) { longestIdleWait_ = seconds; }
    static constexpr int kQuietFrames = 30;

    // One frame of exactly `dt` seconds, without waiting.
    void StepManual(double dt);
    void StepFrames(int frames, double dt) {
        for (int i = 0; i < frames; ++i) StepManual(dt);
    }

    // Runs frames in real time until `quit` says so, sleeping to the target rate (longer when
    // quiet, see SetQuietCheck); a frame comes sooner when another thread hands the game
    // something (engine/wakeup.h). The delta of one frame is capped so that a stall (a debugger,
    // a slow disk) does not jump the game ahead.
    void Run(const std::function<bool()>& quit);

  private:
    World& world_;
    double frameSeconds_ = 1.0 / 60;
    std::function<void()> before_, after_;
    std::function<bool()> quiet_;
    int quietFrames_ = 0;
    double longestIdleWait_ = 0.1;
};

}  // namespace engine
