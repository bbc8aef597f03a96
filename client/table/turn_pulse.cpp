#include "client/table/turn_pulse.h"

#include <cmath>
#include <numbers>

#include "engine/node.h"
#include "engine/tween.h"
#include "engine/world.h"

namespace client {

void PulseOnce(engine::Node* node, float growth) {
    if (!node || node->scale.x == 0) return;
    // A value tween keyed by the node drives its scale, so that hiding the node (scale 0) wins
    // over the pulse; destroying the node stops the tween.
    node->world().tweens().Value(
        node, 0.0f, 1.0f, kPulseSeconds,
        [node, growth](float share) {
            if (node->scale.x == 0) return;
            const float s =
                share >= 1.0f ? 1.0f : 1.0f + growth * std::sin(std::numbers::pi_v<float> * share);
            node->scale = {s, s, 1};
        },
        engine::Ease::OutSine);
}

}  // namespace client
