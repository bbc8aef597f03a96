#pragma once

// The player's results of local games, kept in the stored settings and shown in the profile: games
// played and won against the computer, by strength ("OFFLINE_PLAYED_EASY", "OFFLINE_WON_EASY",
// ... "_NORMAL", "_HARD"), and pass-and-play games played ("OFFLINE_PLAYED_PASS").

#include <string>

#include "rules/computer_player.h"

namespace client::local {

struct OfflineRecord {
    int played = 0;
    int won = 0;
};

// A game against the computer ended; its strength is the strongest computer's at the table.
void RecordVsComputer(rules::Strength strength, bool won);
void RecordPassAndPlay();

OfflineRecord VsComputerRecord(rules::Strength strength);
int PassAndPlayPlayed();
// One line per strength played, for the profile; "No offline games yet" before the first.
std::string OfflineSummary();

}  // namespace client::local
