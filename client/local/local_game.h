#pragma once

// What a game played on this device is made of: its mode, its seats (a person or a computer of
// some strength each) and its options. The lobby's set-up popup fills it; the local table host
// plays it; the stored game keeps it.

#include <string>
#include <vector>

#include "rules/computer_player.h"

namespace client::local {

enum class LocalMode { VsComputer, PassAndPlay };

struct LocalSeat {
    int si = 0;
    std::string name;
    bool person = false;
    rules::Strength strength = rules::Strength::Normal;  // for a computer seat
};

struct LocalGameSetup {
    LocalMode mode = LocalMode::VsComputer;
    int maxSeat = 2;  // 2 seats at 0 and 2, or 4
    std::vector<LocalSeat> seats;
    bool personTimer = false;  // people's turns time out like online ones
    int winScore = 200;
};

const char* ModeName(LocalMode mode);  // "vsComputer", "passAndPlay"
bool ModeFromName(const std::string& name, LocalMode& out);

// A checked set-up: two to four seats on the table's own seat numbers (a table of computers only
// is a game to watch).
// Returns the reason when it cannot be played.
std::string CheckSetup(const LocalGameSetup& setup);

}  // namespace client::local
