#pragma once

#include "engine/world.h"

namespace client {

// Registers the builder of every screen of the game with the world.
void RegisterScreens(engine::World& world);

}  // namespace client
