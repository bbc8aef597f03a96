#pragma once

// The server's messages for a table played on this device, with the keys and shapes the game
// server sends ("GTI", "TAD", "UTS", "RC", "MUK", "KUK", "TUT", "LT", "WD", "RJT_GTI"), so the
// dispatcher and the table screens cannot tell the two apart. No coins are at stake: the entry
// fee and every prize are 0.

#include <array>
#include <string>
#include <vector>

#include "client/core/server_value.h"
#include "client/local/local_game.h"
#include "rules/match.h"

namespace client::local {

struct TableFacts {
    const rules::Match& match;
    const std::vector<LocalSeat>& seats;
    int ownSeat;
    std::string ownId;
    std::string tableId;
    std::array<Powers, 4> powers{};  // by seat
    bool quick = false;
};

const LocalSeat* SeatInfo(const std::vector<LocalSeat>& seats, int si);

Json GtiData(const TableFacts& t);
Json TadData(const TableFacts& t);
// `tt`: the turn's time in whole seconds.
Json UtsData(const TableFacts& t, int tt);
// One message of a match event ("WD" included); `en` is set to its event name, empty for none.
Json EventData(const TableFacts& t, const rules::MatchEvent& e, std::string& en);
// The rejoin snapshot; `turnSeat` -1 shows no running turn, `secondsLeft` its time left.
Json RejoinData(const TableFacts& t, bool fromPlay, int turnSeat, int secondsLeft, int tt);

}  // namespace client::local
