#pragma once

// What a game played on this device is made of: its mode, its seats (a person or a computer of
// some strength each) and its options. The lobby's set-up popup fills it; the local table host
// plays it; the stored game keeps it.

#include <array>
#include <string>
#include <vector>

#include "rules/computer_player.h"
#include "rules/match.h"

namespace client::local {

enum class LocalMode { VsComputer, PassAndPlay };

struct LocalSeat {
    int si = 0;
    std::string name;
    bool person = false;
    rules::Strength strength = rules::Strength::Normal;  // for a computer seat
};

// Dice powers of a seat, in the order the server lists them: even, odd, high, low.
using Powers = std::array<int, 4>;
// A person's powers at the start of a game on this device: what a new account holds online.
inline constexpr Powers kStartPowers{2, 2, 2, 2};
inline constexpr const char* kPowerKeys[4] = {"evenPower", "oddPower", "highPower", "lowPower"};
// The roll types that use them, in the same order.
inline constexpr const char* kPowerRolls[4] = {"evenRoll", "oddRoll", "highRoll", "lowRoll"};

struct LocalGameSetup {
    LocalMode mode = LocalMode::VsComputer;
    int maxSeat = 2;  // 2 seats at 0 and 2, or 4
    std::vector<LocalSeat> seats;
    bool personTimer = false;  // people's turns time out like online ones
    int winScore = rules::kWinScore;
    bool quick = false;  // a quick game: to rules::kQuickWinScore, with kQuickTurnSeconds turns
};

// A quick game's turn time, as online.
inline constexpr int kQuickTurnSeconds = 20;

const char* ModeName(LocalMode mode);  // "vsComputer", "passAndPlay"
bool ModeFromName(const std::string& name, LocalMode& out);

// A checked set-up: two to four seats on the table's own seat numbers (a table of computers only
// is a game to watch).
// Returns the reason when it cannot be played.
std::string CheckSetup(const LocalGameSetup& setup);

}  // namespace client::local
