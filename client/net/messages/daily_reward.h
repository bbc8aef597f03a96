#pragma once

// The daily reward: the seven-day track and where the account stands on it ("DAILYREWARD"), and
// the answer to a claim ("CLAIMDAILY").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/server_value.h"

namespace client::messages {

struct RewardTrack {
    std::vector<int64_t> amounts;  // one per day
    int32_t day = 1;               // the day the next claim pays, 1-based
    bool claimable = false;
    int64_t next = 0;  // seconds until a claim may be made
};

struct DailyReward {
    static constexpr const char* kEvent = "DAILYREWARD";
    RewardTrack track;
};

struct DailyClaim {
    static constexpr const char* kEvent = "CLAIMDAILY";
    bool credited = false;  // "status": "credited"; anything else is a refusal
    int32_t claimed = 0;    // the day paid
    int64_t amount = 0;
    std::optional<double> coins;  // the balance after the credit
    std::string reason;           // of a refusal ("early")
    std::string msg;              // of a refusal, for the player
    RewardTrack track;
};

// "DAILYREWARD" {} and "CLAIMDAILY" {}.
struct DailyRewardRequest {
    static constexpr const char* kEvent = "DAILYREWARD";
};
struct DailyClaimRequest {
    static constexpr const char* kEvent = "CLAIMDAILY";
};

DailyReward DecodeDailyReward(const Json& data);
DailyClaim DecodeDailyClaim(const Json& data);

}  // namespace client::messages
