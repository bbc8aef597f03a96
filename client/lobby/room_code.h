#pragma once

// The random source of the lobby (room codes).

#include <random>

namespace client {

std::mt19937& LobbyRandom();

}  // namespace client
