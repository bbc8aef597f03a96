/*
 * Keeps one shared generator, seeded on the first call.
 */
#include "client/lobby/room_code.h"

namespace client {

std::mt19937& LobbyRandom() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

}  // namespace client
