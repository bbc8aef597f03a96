#pragma once

// The popups' slide: the panel's anchored position goes from where it is to (x, y) in 0.2 s with
// a value tween that sets the position on every step.

#include "engine/node.h"
#include "engine/world.h"

namespace client {

constexpr double kSlideSeconds = 0.2;

inline void SlidePanelTo(engine::Node* panel, float y) {
    if (!panel) return;
    panel->world().tweens().Value(panel, panel->position.y, y, kSlideSeconds,
                                  [panel](float v) { panel->position.y = v; });
}

}  // namespace client
