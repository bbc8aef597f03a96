#pragma once

// The own turn's start: the die and the own panel swell once and settle back, so the turn cannot
// be missed.

namespace engine {
class Node;
}

namespace client {

// How much bigger the die and the panel grow at the peak (the panel reaches the screen's edge),
// and how long one pulse lasts.
constexpr float kDiePulse = 0.25f;
constexpr float kPanelPulse = 0.06f;
constexpr double kPulseSeconds = 0.45;

// One pulse of a shown node's scale to 1 + `growth` and back. A node hidden (scale 0), before or
// during the pulse, stays hidden; a new pulse of the same node replaces the running one.
void PulseOnce(engine::Node* node, float growth);

}  // namespace client
