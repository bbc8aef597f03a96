#include "shop_fixture.h"

#include <chrono>
#include <thread>

namespace shoptest {

bool StepUntil(engine::World& w, const std::function<bool()>& done, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        w.Step(kFrame);
        // The transfer runs on a real socket; give the server its turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace shoptest
