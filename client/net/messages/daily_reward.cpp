/*
 * Turns the two daily-reward payloads into records, both through one track decoder, so a status
 * and a claim's answer pass the same checks. A claim reads its outcome first, then the track, then
 * the keys that belong to that outcome. A required value that does not read throws, and no record
 * is returned.
 */
#include "client/net/messages/daily_reward.h"

#include <string>

#include "client/core/value_error.h"
#include "client/net/messages/count_read.h"

namespace client::messages {

namespace {

RewardTrack DecodeTrack(const Json& data) {
    RewardTrack t;
    const Json& amounts = ServerField(data, "track");
    if (!amounts.is_array() || amounts.empty())
        throw ServerValueError("key \"track\": not a list of amounts");
    for (size_t i = 0; i < amounts.size(); ++i) {
        // ServerCount looks its value up by key, so each bare array element is wrapped in a
        // one-key object first.
        Json one = Json::object();
        one["amount"] = amounts[i];
        t.amounts.push_back(ServerCount(one, "amount"));
    }
    t.day = ServerInt(data, "day");
    // With seven amounts, days 1 to 7 pass and 0 or 8 throws, so amounts[day - 1] exists in a
    // decoded track.
    if (t.day < 1 || static_cast<size_t>(t.day) > t.amounts.size())
        throw ServerValueError("key \"day\": outside the track: " + std::to_string(t.day));
    t.claimable = ServerFlag(data, "claimable");
    t.next = ServerCount(data, "next");
    return t;
}

}  // namespace

DailyReward DecodeDailyReward(const Json& data) {
    return DailyReward{DecodeTrack(data)};
}

DailyClaim DecodeDailyClaim(const Json& data) {
    DailyClaim c;
    c.credited = ServerText(data, "status") == "credited";
    c.track = DecodeTrack(data);
    if (c.credited) {
        c.claimed = ServerInt(data, "claimed");
        c.amount = ServerCount(data, "amount");
        c.coins = ServerDouble(data, "coins");
    } else {
        if (HasServerField(data, "reason")) c.reason = ServerText(data, "reason");
        c.msg = HasServerField(data, "msg") ? ServerMessageText(data, "msg")
                                            : "The reward cannot be claimed now.";
    }
    return c;
}

}  // namespace client::messages
