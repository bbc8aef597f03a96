#pragma once

// Milestones of the frame loop in the log, for the benchmarks:
//   "first frame drawn (<display kind>)"                    the first frame on screen
//   "screen shown: <name>"                                  the first frame that draws a screen
//   "screen switch to <name>: longest frame <ms> ms"        over the frames of a switch: the one
//                                                           that builds the new screen, those
//                                                           until it shows, and a few after
// A headless run draws nothing: its frames count as drawn.

#include <chrono>
#include <cstdint>
#include <string>

namespace engine {
class Display;
class World;
}  // namespace engine

namespace client {

class FrameMilestones {
  public:
    FrameMilestones(engine::World& world, engine::Display& display);
    void FrameStarted();
    // After the frame is drawn. True once: at the first frame drawn.
    bool FrameEnded();

  private:
    static constexpr int kSwitchFrames = 4;  // frames timed from the one that shows the screen
    engine::World& world_;
    engine::Display& display_;
    bool headless_;
    std::chrono::steady_clock::time_point start_;
    uint64_t drawnAtStart_ = 0;
    bool firstDrawn_ = false;
    bool anyScreen_ = false;
    std::string screen_;
    bool toShow_ = false;     // the screen is built, not yet drawn
    bool switching_ = false;  // a switch made by the game (not the first screen) is timed
    int framesLeft_ = 0;
    double longest_ = 0;
};

}  // namespace client
