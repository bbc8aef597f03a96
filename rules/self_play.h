#pragma once
// A whole game between computer players, as fast as the rules allow: the benchmarks and the
// tests of the computer players use it.
#include <array>
#include <random>

#include "rules/computer_player.h"
#include "rules/match.h"

namespace rules {

struct SelfPlayResult {
    bool finished = false;
    int winner = -1;
    int turns = 0;
};

// Plays `m` (already begun or not) to its end with the strength of each seat, rolling fair dice
// from `rng`. Gives up after `maxTurns` turns.
SelfPlayResult PlayOut(Match& m, const std::array<Strength, 4>& strengths, std::mt19937& rng,
                       int maxTurns = 20000);

}  // namespace rules
