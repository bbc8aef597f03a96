#pragma once

// The own turn's start: the die and the own panel swell once and settle back, so the turn cannot
// be missed.

namespace engine {
class Node;
}

namespace client {

// How much bigger a pulsing node grows at its peak, and how long one pulse lasts.
constexpr float kPulseGrowth = 0.15f;
constexpr double kPulseSeconds = 0.45;

// One pulse of a shown node's scale. A node hidden (scale 0), before or during the pulse, stays
// hidden; a new pulse of the same node replaces the running one.
void PulseOnce(engine::Node* node);

}  // namespace client
