/*
 * Times each frame between a start call and an end call and turns the results into log lines. The
 * end call compares the display's count of drawn frames with the one taken at the start, so both
 * calls must surround the drawing, once per frame. A change of the world's screen name starts a
 * small sequence: built, then drawn, then a few more timed frames.
 */
#include "client/app/frame_milestones.h"

#include <algorithm>
#include <string_view>

#include "engine/display.h"
#include "engine/log.h"
#include "engine/world.h"

namespace client {

FrameMilestones::FrameMilestones(engine::World& world, engine::Display& display)
    : world_(world), display_(display), headless_(std::string_view(display.kind()) == "headless") {}

void FrameMilestones::FrameStarted() {
    start_ = std::chrono::steady_clock::now();
    drawnAtStart_ = display_.framesDrawn();
}

bool FrameMilestones::FrameEnded() {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                    .count();
    bool drew = headless_ || display_.framesDrawn() > drawnAtStart_;
    bool first = false;
    if (!firstDrawn_ && drew) {
        firstDrawn_ = first = true;
        engine::log::Info("first frame drawn ({})", display_.kind());
    }
    // A pending load holds this back, so the change is noticed in the frame that ends with the new
    // screen in place. Resetting longest_ here, before the timing below, makes that building frame
    // count.
    if (world_.screenName() != screen_ && !world_.IsScreenLoadPending()) {
        screen_ = world_.screenName();
        toShow_ = true;
        // The first screen comes with the start-up's work: only the game's switches are timed.
        switching_ = anyScreen_;
        anyScreen_ = true;
        longest_ = 0;
    }
    if (toShow_ && drew) {
        toShow_ = false;
        framesLeft_ = kSwitchFrames;
        engine::log::Info("screen shown: {}", screen_);
    }
    if (switching_) {
        longest_ = std::max(longest_, ms);
        // The frame that shows the screen already uses up one count: with kSwitchFrames at 4, it
        // leaves 3, and the line is logged three frames later.
        if (!toShow_ && --framesLeft_ <= 0) {
            switching_ = false;
            engine::log::Info("screen switch to {}: longest frame {:.1f} ms", screen_, longest_);
        }
    }
    return first;
}

}  // namespace client
