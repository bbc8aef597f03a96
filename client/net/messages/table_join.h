#pragma once

// Getting seated: the own seat and table ("GTI"), the table snapshot ("TAD"), a later player at a
// private table ("JT"), the switch to the table screen ("PSCO") and the entry fees collected
// ("CB").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/net/messages/diceless.h"
#include "client/net/messages/field.h"

namespace client::messages {

// An entry of a snapshot's "players" that carries "si" (the others are empty seats).
struct SnapshotPlayer {
    int32_t si = 0;
    std::string score;
    std::string name;                     // "ui"."un"
    std::string picture;                  // "ui"."pp"
    std::optional<int32_t> timeOutCount;  // none: "-1", the panel keeps its count
};

struct TableSnapshot {
    static constexpr const char* kEvent = "TAD";
    std::string gameType;
    int32_t entryFee = 0;
    std::string id;  // "_id"
    std::string winScore;
    std::string maxSeat;  // kept as text (the prize multiplies it by the fee)
    std::vector<SnapshotPlayer> players;
    std::string tableStatus;             // empty: a private table not started yet
    std::optional<std::string> adminID;  // the creator of a private table
    Field<NumberSequence> sequence;      // a dice-less table's values
};

struct TableInfo {
    static constexpr const char* kEvent = "GTI";
    std::string gameType;
    std::string id;  // "_id"
    std::optional<std::string> link;
    std::optional<std::string> code;
    int32_t maxSeat = 0;
    int32_t si = 0;
    std::optional<int32_t> entryFee;
    std::string uid;
    int seated = 0;  // entries of "players" that are not empty
    // A private table's "GTI" is its first snapshot too.
    Field<TableSnapshot> snapshot;
};

struct PlayerJoined {
    static constexpr const char* kEvent = "JT";
    std::string id;  // "_id"
    int32_t si = 0;
    int32_t ap = 0;
    std::string score;
    std::string picture;              // "pp"
    std::optional<std::string> name;  // "un"
    int32_t timeOutCount = 0;
};

struct PlayScreenOpen {
    static constexpr const char* kEvent = "PSCO";
};

struct BootCollected {
    static constexpr const char* kEvent = "CB";
};

}  // namespace client::messages
