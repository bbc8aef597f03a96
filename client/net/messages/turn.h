#pragma once

// The turn's messages from the server: turn start ("UTS"), roll result ("RC"), token move
// ("MUK"), capture ("KUK"), missed turn ("TUT"), a player leaving ("LT") and a power roll that
// cannot be served ("POWEREMPTY"). Seats and tokens are checked against the table (0..3), dice
// values against the die (1..6; a turn start also takes 0, no roll yet).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/net/messages/field.h"

namespace client::messages {

// "evenPower", "oddPower", "highPower", "lowPower": a seat's dice powers left.
struct PowerCounts {
    int32_t even = 0;
    int32_t odd = 0;
    int32_t high = 0;
    int32_t low = 0;
    bool operator==(const PowerCounts&) const = default;
};

// An entry of "tb_data": a seat's state at the start of a turn.
struct SeatState {
    int32_t si = 0;
    std::string score;
    PowerCounts powers;
    std::optional<int32_t> timeOutCount;  // none: "-1", the panel keeps its count
    std::vector<int32_t> tokenPositions;  // "currentTokenPosition", token 1 first
    bool operator==(const SeatState&) const = default;
};

struct TurnStart {
    static constexpr const char* kEvent = "UTS";
    int32_t si = 0;
    std::optional<bool> thirdSix;  // "IsTtsix"; none: the flag keeps its value
    int32_t turnSeconds = 0;       // "tt"
    int32_t diceValue = 0;
    std::optional<int32_t> sequenceIndex;  // a dice-less table's current value
    std::vector<SeatState> seats;          // the entries of "tb_data" that carry "si", in order
    bool operator==(const TurnStart&) const = default;
};

struct RollResult {
    static constexpr const char* kEvent = "RC";
    int32_t diceValue = 0;
    int32_t activeSeat = 0;  // "ak_si"
    int32_t si = 0;          // the seat whose die rolls
    bool operator==(const RollResult&) const = default;
};

struct MoveToken {
    static constexpr const char* kEvent = "MUK";
    int32_t diceValue = 0;
    int32_t si = 0;
    int32_t token = 0;  // "kukari", 0-based
    std::string score;
    bool operator==(const MoveToken&) const = default;
};

struct KillToken {
    static constexpr const char* kEvent = "KUK";
    int32_t token = 0;  // "kukari", 0-based
    int32_t si = 0;     // the captured token's seat
    std::string score;
    bool operator==(const KillToken&) const = default;
};

struct TurnTimeOut {
    static constexpr const char* kEvent = "TUT";
    int32_t si = 0;
    int32_t timeOutCount = 0;
    bool operator==(const TurnTimeOut&) const = default;
};

struct PlayerLeft {
    static constexpr const char* kEvent = "LT";
    int32_t si = 0;
    bool removed = false;  // "LFMM" present: removed for missed turns
    bool operator==(const PlayerLeft&) const = default;
};

struct PowerEmpty {
    static constexpr const char* kEvent = "POWEREMPTY";
    int32_t si = 0;
    Field<std::string> msg;  // shown without the quotes the server may put around it
    bool operator==(const PowerEmpty&) const = default;
};

}  // namespace client::messages
