#pragma once

// Coming back to a running table: the rejoin snapshot ("RJT_GTI") and the answer that there is no
// table to come back to ("RJTN").

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/net/messages/diceless.h"
#include "client/net/messages/field.h"
#include "client/net/messages/result.h"
#include "client/net/messages/table_join.h"
#include "client/net/messages/turn.h"

namespace client::messages {

// An entry of the rejoin's "players" that carries "si": the snapshot's player entry, the seat's
// token positions and power counts, and whether it has rolled and not moved yet.
struct RejoinPlayer {
    SnapshotPlayer player;
    std::vector<int32_t> tokenPositions;  // read while the table runs ("tableStatus" not empty)
    // Needed of the own seat's entry only.
    Field<PowerCounts> powers;
    Field<std::string> playerStatus;  // "RD": rolled, not moved yet
    bool operator==(const RejoinPlayer&) const = default;
};

// What the rejoin routines apply: read at the door, checked by the routine before it changes
// anything.
struct RejoinState {
    std::string tableStatus;
    std::string id;  // "_id"
    // The full rejoin's keys (read when "fromPlay" is false); it applies the payload as a table
    // snapshot too.
    int32_t maxSeat = 0;
    int32_t si = 0;
    std::optional<std::string> link;
    std::optional<std::string> code;
    TableSnapshot table;
    // The on-screen rejoin's prize total ("bonus" + "winning" of every rank, read when
    // "fromPlay" is true).
    std::array<double, 4> prizeSums{};
    std::optional<int32_t> turn;        // -1..3
    std::optional<int32_t> lastDice;    // "uldv", 0..6
    int32_t turnSeconds = 0;            // "tt"
    int32_t timer = 0;                  // "Timer", seconds left in the turn
    std::vector<int32_t> leavers;       // "leave_players"
    std::vector<RejoinPlayer> players;  // the entries that carry "si", in order
    RankPrizes prizes;
    Field<NumberSequence> sequence;
    bool operator==(const RejoinState&) const = default;
};

// The dispatcher reads which rejoin the snapshot is for and whose it is; the routine of that
// rejoin reads the rest, and fails on it under its own name.
struct RejoinSnapshot {
    static constexpr const char* kEvent = "RJT_GTI";
    bool fromPlay = false;  // asked from the table screen (a pause, the refresh button)
    std::string gameType;
    std::optional<std::string> uid;  // the user the snapshot is for
    Field<RejoinState> state;
    bool operator==(const RejoinSnapshot&) const = default;
};

struct NoTable {
    static constexpr const char* kEvent = "RJTN";
    bool operator==(const NoTable&) const = default;
};

}  // namespace client::messages
