/*
 * Turns the node from a running copy of its angles, overwriting rotation changes made elsewhere
 * after Start.
 */
#include "client/services/rotate.h"

#include "engine/node.h"
#include "engine/world.h"

namespace client {

void Rotate::Start() {
    angles_ = node()->rotation;
}

void Rotate::Update() {
    angles_.y += kDegreesPerSecond * float(world().clock().deltaTime);
    node()->rotation = angles_;
}

}  // namespace client
