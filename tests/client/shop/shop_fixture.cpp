/*
 * Passes StepUntil on to the shared frame stepper with its arguments unchanged.
 */
#include "shop_fixture.h"
#include "common/step_until.h"

#include <chrono>
#include <thread>

namespace shoptest {

bool StepUntil(engine::World& w, const std::function<bool()>& done, double realSeconds) {
    return testing_frames::StepUntil(w, done, realSeconds);
}

}  // namespace shoptest
