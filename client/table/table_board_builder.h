#pragma once

// Builds the board of a table screen: the 15 x 15 cross with its 52 track cells, each colour's
// home column, destination and home spots, and the four homes with their paths.

#include "engine/node.h"

namespace client {

// Pixels of the portrait canvas per board unit, and where the board's centre sits on it.
constexpr float kBoardPixelsPerUnit = 34.0f;
constexpr float kBoardCentreY = 40.0f;

// The "Board" node (a world-space canvas) under `root`, with its cells and homes.
engine::Node* BuildBoard(engine::Node& root);

}  // namespace client
