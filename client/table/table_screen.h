#pragma once

#include "engine/world.h"

namespace client {

// Registers the table screens "LudoPlay" and "LudoPlayDiceLess" and their templates.
void RegisterTableScreens(engine::World& world);

// Builds a table screen under `root` (the dice-less one with its number strip).
void BuildTableScreen(engine::Node& root, bool diceLess);

}  // namespace client
