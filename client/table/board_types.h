#pragma once

// The enumerations every part of the table shares, and the colour names the table logic compares.

#include <cstdint>

namespace client {

enum class BoxType : int32_t { Simple = 0, Star = 1, Home = 2, Destination = 3, HomeAdventure = 4 };

enum class COLOR : int32_t { red = 0, green = 1, blue = 2, yellow = 3 };

enum class MovementType : int32_t { None = 0, Move = 1 };

enum class MovementProperty : int32_t { Simple = 0, Kill = 1, destination = 2 };

// The local player's step in the current turn.
enum class GamePlay : int32_t { None = 0, RollDice = 1, PlayerMovement = 2, PassTurn = 3 };

const char* GamePlayName(GamePlay g);
const char* BoxTypeName(BoxType b);

}  // namespace client
