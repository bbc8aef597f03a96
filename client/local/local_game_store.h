#pragma once

// The last local game, kept in the stored settings ("LOCAL_GAME", a JSON text) at every turn
// start, so that it can be resumed after the app was killed. A stored text that does not hold a
// playable game is reported and left out, never half-applied.

#include <optional>
#include <string>

#include "client/local/local_game.h"
#include "rules/match.h"

namespace client::local {

inline constexpr const char* kStoredGameKey = "LOCAL_GAME";

struct StoredGame {
    LocalGameSetup setup;
    std::vector<rules::Seat> seats;
    int turnSeat = 0;
    int sixes = 0;
    int lastDice = 1;
    std::vector<int> leaveOrder;
    std::array<Powers, 4> powers{};  // by seat; a text stored before powers: people's start ones
};

// The text of a game whose turn (of `match`) has just started.
std::string EncodeGame(const LocalGameSetup& setup, const rules::Match& match,
                       const std::array<Powers, 4>& powers);
// The game of a stored text; `error` says what is wrong when there is none.
std::optional<StoredGame> DecodeGame(const std::string& text, std::string& error);

void StoreGame(const LocalGameSetup& setup, const rules::Match& match,
               const std::array<Powers, 4>& powers);
std::optional<StoredGame> LoadStoredGame();  // logs and forgets a stored text that is not a game
bool HasStoredGame();
void ForgetStoredGame();

}  // namespace client::local
