/*
 * Converts game modes to and from their stored names and checks a set-up before play. CheckSetup
 * stops at the first broken rule and returns its text, so an empty result means playable.
 */
#include "client/local/local_game.h"

#include <set>

namespace client::local {

const char* ModeName(LocalMode mode) {
    return mode == LocalMode::PassAndPlay ? "passAndPlay" : "vsComputer";
}

// Leaves `out` untouched when the name is unknown.
bool ModeFromName(const std::string& name, LocalMode& out) {
    if (name == "vsComputer")
        out = LocalMode::VsComputer;
    else if (name == "passAndPlay")
        out = LocalMode::PassAndPlay;
    else
        return false;
    return true;
}

std::string CheckSetup(const LocalGameSetup& setup) {
    if (setup.maxSeat != 2 && setup.maxSeat != 4) return "a table has 2 or 4 seats";
    if (setup.seats.size() < 2 || static_cast<int>(setup.seats.size()) > setup.maxSeat)
        return "a game needs 2 to " + std::to_string(setup.maxSeat) + " players";
    std::set<int> used;
    for (const LocalSeat& s : setup.seats) {
        // A two-seat table uses opposite seats 0 and 2, so seat 1 is refused there but accepted at
        // a table of four.
        const bool onTable =
            setup.maxSeat == 4 ? (s.si >= 0 && s.si <= 3) : (s.si == 0 || s.si == 2);
        if (!onTable) return "seat " + std::to_string(s.si) + " is not on this table";
        // The insert reports false when the seat number is already in the set.
        if (!used.insert(s.si).second) return "seat " + std::to_string(s.si) + " is taken twice";
    }
    if (setup.winScore < 1) return "the win score must be above 0";
    return "";
}

}  // namespace client::local
