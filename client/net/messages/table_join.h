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
    bool operator==(const SnapshotPlayer&) const = default;
};

// A table snapshot is applied value by value, in this order; a value that did not read stops
// the snapshot there, and what it set before stays.
struct TableSnapshot {
    static constexpr const char* kEvent = "TAD";
    Field<std::string> gameType;
    Field<int32_t> entryFee;
    Field<std::string> id;  // "_id"
    Field<std::string> winScore;
    Field<std::string> maxSeat;  // kept as text (the prize multiplies it by the fee)
    Field<std::vector<Field<SnapshotPlayer>>> players;  // the entries that carry "si", in order
    Field<std::string> tableStatus;                     // empty: a private table not started yet
    std::optional<std::string> adminID;                 // the creator of a private table
    Field<NumberSequence> sequence;                     // a dice-less table's values
    bool quick = false;  // a quick table ("quick": true); a value that does not read is not one
    bool operator==(const TableSnapshot&) const = default;
};

// The own seat and table. "uid" names the user the table is for; the rest is applied value by
// value, as the snapshot is.
struct TableInfo {
    static constexpr const char* kEvent = "GTI";
    Field<std::string> uid;
    Field<std::string> gameType;
    Field<std::string> id;  // "_id"
    std::optional<std::string> link;
    std::optional<std::string> code;
    Field<int32_t> maxSeat;
    Field<int32_t> si;
    Field<std::optional<int32_t>> entryFee;  // none: the fee stays as it was
    Field<int> seated;                       // entries of "players" that are not empty
    // A private table's "GTI" is its first snapshot too.
    TableSnapshot snapshot;
    bool operator==(const TableInfo&) const = default;
};

// A later player at a private table: the seat is read first, the rest as it is applied.
struct PlayerJoined {
    static constexpr const char* kEvent = "JT";
    std::string id;  // "_id"
    int32_t si = 0;
    int32_t ap = 0;
    Field<std::string> score;
    Field<std::string> picture;       // "pp"
    std::optional<std::string> name;  // "un"
    Field<int32_t> timeOutCount;
};

struct PlayScreenOpen {
    static constexpr const char* kEvent = "PSCO";
    bool operator==(const PlayScreenOpen&) const = default;
};

struct BootCollected {
    static constexpr const char* kEvent = "CB";
};

}  // namespace client::messages
