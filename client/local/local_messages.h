#pragma once

// The server's messages for a table played on this device, as the records the door decodes the
// game server's into ("GTI", "TAD", "UTS", "RC", "MUK", "KUK", "TUT", "LT", "WD", "RJT_GTI"), with
// the values the game server sends, so the dispatcher and the table screens cannot tell the two
// apart. No coins are at stake: the entry fee and every prize are 0.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "client/local/local_game.h"
#include "client/net/messages/server_record.h"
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

messages::PowerCounts CountsOf(const Powers& p);

messages::TableInfo TableInfoOf(const TableFacts& t);
messages::TableSnapshot TableSnapshotOf(const TableFacts& t);
// `tt`: the turn's time in whole seconds.
messages::TurnStart TurnStartOf(const TableFacts& t, int tt);
// The record of a match event ("WD" included); none for an event the server does not announce.
std::optional<messages::ServerRecord> EventRecord(const TableFacts& t, const rules::MatchEvent& e);
// The rejoin snapshot; `turnSeat` -1 shows no running turn, `secondsLeft` its time left.
messages::RejoinSnapshot RejoinOf(const TableFacts& t, bool fromPlay, int turnSeat, int secondsLeft,
                                  int tt);

}  // namespace client::local
