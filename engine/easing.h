#pragma once

#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
    Spring,
};

// Share of the way (0 at t = 0, 1 at t = 1; back and spring curves overshoot in between).
float Evaluate(Ease ease, float t);

// By the usual names: "linear", "easeInOutSine", "easeOutExpo", "easeInBack", "easeOutBack",
// "spring", ... (letter case ignored, the "ease" prefix optional). Unknown names are linear.
Ease EaseByName(std::string_view name);

}  // namespace engine
