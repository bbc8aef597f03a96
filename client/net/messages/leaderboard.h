#pragma once

// This week's board ("LEADERBOARD"): the top rows by wins and the viewer's own row, which may lie
// outside them.

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/server_value.h"

namespace client::messages {

struct BoardRow {
    int64_t rank = 0;  // 0: no game this week
    std::string un, pp;
    int64_t wins = 0;
    int64_t points = 0;
    bool me = false;
};

struct Leaderboard {
    static constexpr const char* kEvent = "LEADERBOARD";
    std::string week;  // its Monday, "2025-01-06"
    int64_t ends = 0;  // seconds until the next week
    std::vector<BoardRow> rows;
    BoardRow me;
};

// "LEADERBOARD" {}.
struct LeaderboardRequest {
    static constexpr const char* kEvent = "LEADERBOARD";
};

Leaderboard DecodeLeaderboard(const Json& data);

}  // namespace client::messages
