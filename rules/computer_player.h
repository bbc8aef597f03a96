#pragma once
// The computer's choice of token at three strengths.
#include <random>
#include <span>
#include <string_view>

#include "rules/board.h"
#include "rules/match.h"

namespace rules {

enum class Strength { Easy, Normal, Hard };

std::string_view StrengthName(Strength s);  // "easy", "normal", "hard"
bool StrengthFromName(std::string_view name, Strength& out);

// The token `seat` moves with `roll`, or -1 when none can move. Easy: a legal token at random;
// normal: the game server's bot (a capture first, then the most advanced token); hard: the move
// whose outcome weighs best once the opponents' next rolls are taken into account.
int ChooseToken(std::span<const Piece> pieces, int seat, int roll, Strength strength,
                std::mt19937& rng, const MatchSettings& settings = {});

}  // namespace rules
