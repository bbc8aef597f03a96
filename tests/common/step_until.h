#pragma once

// Steps a world's frames until a condition holds, for tests whose other side (a server, a
// download) answers in real time. The short sleep gives that side its turn.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/world.h"

namespace testing_frames {

inline bool StepUntil(engine::World& world, const std::function<bool()>& done, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testing_frames
