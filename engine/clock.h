#pragma once

#include <cstdint>

namespace engine {

// Time as the frame loop owns it. Game time follows the time scale; real time does not.
struct Clock {
    double deltaTime = 0;          // game seconds of the current frame
    double unscaledDeltaTime = 0;  // real seconds of the current frame
    double time = 0;               // game seconds since start
    double realTime = 0;           // real seconds since start
    double timeScale = 1;
    uint64_t frameCount = 0;

    void Advance(double realDelta) {
        if (realDelta < 0) realDelta = 0;
        unscaledDeltaTime = realDelta;
        deltaTime = realDelta * timeScale;
        time += deltaTime;
        realTime += realDelta;
        ++frameCount;
    }
};

}  // namespace engine
