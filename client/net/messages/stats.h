#pragma once

// The account's totals ("STATS"), asked for when the profile opens.

#include <cstdint>

#include "client/core/server_value.h"

namespace client::messages {

struct PlayerStats {
    static constexpr const char* kEvent = "STATS";
    int64_t games = 0;
    int64_t wins = 0;
    int64_t second = 0;    // second places
    int64_t coinsWon = 0;  // prizes paid, fees not taken off
    int64_t streak = 0;    // wins in a row up to the last game
    int64_t bestStreak = 0;
};

// "STATS" {}.
struct StatsRequest {
    static constexpr const char* kEvent = "STATS";
};

PlayerStats DecodePlayerStats(const Json& data);

}  // namespace client::messages
