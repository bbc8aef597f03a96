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
// normal: the game server's bot (a capture first, then the most advanced token); hard: a one-turn
// look-ahead: each move is followed by the six rolls of the next opponent (played like the
// server's bot), and the outcome valued by score lead, the chance of losing exposed tokens (stars
// and doubled cells are safe), the chance of catching the opponents' ones, and another roll.
int ChooseToken(std::span<const Piece> pieces, int seat, int roll, Strength strength,
                std::mt19937& rng, const MatchSettings& settings = {});

}  // namespace rules
