/*
 * Turns a progress value into the eased share of the way, and written curve names into the enum
 * that selects the curve. Evaluate clamps its input and answers both ends itself, so the curves
 * only handle values strictly between 0 and 1. The spring is computed here, the others come from
 * tweeny, run from 0 to 1. EaseByName reduces a name to one plain spelling before it searches its
 * table.
 */
#include "engine/easing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <tweeny/easing.h>

namespace engine {

namespace {

// The spring curve of the common Unity tween libraries: a damped overshoot that settles at 1.
float Spring(float t) {
    constexpr float kPi = 3.14159265358979f;
    // Above 1, pow would get a negative base with a fractional exponent and return NaN.
    t = std::clamp(t, 0.0f, 1.0f);
    // The sine swings faster as t grows while the power term fades it out. At t = 0.5 the bracket
    // is about 0.657, and times 1.6 gives 1.051, already past the target; at t = 1 it is exactly
    // 1.
    return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t) *
           (1.0f + 1.2f * (1.0f - t));
}

}  // namespace

float Evaluate(Ease ease, float t) {
    using namespace tweeny;
    t = std::clamp(t, 0.0f, 1.0f);
    if (t >= 1.0f) return 1.0f;  // every curve ends exactly on its target
    if (t <= 0.0f) return 0.0f;
    switch (ease) {
        case Ease::Linear:
            return easing::linear.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return easing::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine:
            return easing::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return easing::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuad:
            return easing::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return easing::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return easing::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo:
            return easing::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo:
            return easing::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo:
            return easing::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack:
            return easing::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return easing::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return easing::backInOut.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return easing::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::OutElastic:
            return easing::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::Spring:
            return Spring(t);
    }
    // Reached only by a value that is none of the enumerators; it then moves linearly.
    return t;
}

Ease EaseByName(std::string_view name) {
    std::string n;
    for (char c : name)
        if (c != '_' && c != '-' && c != ' ') n.push_back(static_cast<char>(std::tolower(c)));
    // Separators and capitals are gone by now: "Ease_In-Out Sine" is "easeinoutsine" here and
    // "inoutsine" afterwards.
    if (n.rfind("ease", 0) == 0) n = n.substr(4);
    static const struct {
        const char* name;
        Ease ease;
    } kNames[] = {
        {"linear", Ease::Linear},         {"insine", Ease::InSine},
        {"outsine", Ease::OutSine},       {"inoutsine", Ease::InOutSine},
        {"inquad", Ease::InQuad},         {"outquad", Ease::OutQuad},
        {"inoutquad", Ease::InOutQuad},   {"inexpo", Ease::InExpo},
        {"outexpo", Ease::OutExpo},       {"inoutexpo", Ease::InOutExpo},
        {"inback", Ease::InBack},         {"outback", Ease::OutBack},
        {"inoutback", Ease::InOutBack},   {"outbounce", Ease::OutBounce},
        {"outelastic", Ease::OutElastic}, {"spring", Ease::Spring},
    };
    for (const auto& e : kNames)
        if (n == e.name) return e.ease;
    return Ease::Linear;
}

}  // namespace engine
