#pragma once

// Playing again from the result card ("PLAYAGAIN"): the request names the finished table; at a
// private table the server answers with the group's progress until it is seated again or ends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace client::messages {

struct PlayAgainRequest {
    static constexpr const char* kEvent = "PLAYAGAIN";
    std::string tbid;         // the finished table's id, as its result named it
    std::optional<bool> yes;  // false declines; none asks
};

// A member of the waiting group, in seat order.
struct PlayAgainMember {
    enum class State { Ready, Asked, Coins };  // "ready" (tapped), "asked" (not yet), "coins"
    int32_t si = 0;
    std::string name;  // "un"
    State state = State::Asked;
};

struct PlayAgainStatus {
    static constexpr const char* kEvent = "PLAYAGAIN";
    enum class Status { Waiting, Refused, Started, Ended };
    std::string tbid;
    Status status = Status::Waiting;
    std::vector<PlayAgainMember> players;  // waiting and refused
    std::optional<int32_t> timer;          // "Timer": whole seconds left of the wait
    std::string reason;                    // refused and ended: "coins", "declined", "left", ...
    std::string msg;                       // a text for the card
    std::optional<int32_t> si;             // ended: the seat of the member who ended it
};

}  // namespace client::messages
