#pragma once

// The lobby's messages from the server: the entry-fee list ("GETBOOT"), the referral code
// ("GRC"), a private-table message ("WC"), the lobby ready after a sign-in ("IC"), the
// maintenance switch ("MAINTENANCE"), a request settled ("RTS"), the heartbeat ("HB") and the
// warning of too many requests ("RATE_LIMIT").

#include <cstdint>
#include <string>
#include <vector>

#include "client/net/messages/field.h"

namespace client::messages {

// An entry of "boot_amount".
struct BootLevel {
    std::string id;  // "_id"
    int32_t boot = 0;
    int32_t twoPlayers = 0;
    int32_t fourPayers = 0;
};

struct BootList {
    static constexpr const char* kEvent = "GETBOOT";
    std::vector<BootLevel> levels;  // "boot_amount", in order
};

struct ReferralCode {
    static constexpr const char* kEvent = "GRC";
    std::string code;
    std::string link;
};

struct PrivateTableAlert {
    static constexpr const char* kEvent = "WC";
    Field<std::string> msg;  // shown without the quotes the server may put around it
};

struct LobbyReady {
    static constexpr const char* kEvent = "IC";
    bool operator==(const LobbyReady&) const = default;
};

struct Maintenance {
    static constexpr const char* kEvent = "MAINTENANCE";
    bool on = false;  // "flag"
};

struct RequestSettled {
    static constexpr const char* kEvent = "RTS";
};

struct Heartbeat {
    static constexpr const char* kEvent = "HB";
};

struct RateLimited {
    static constexpr const char* kEvent = "RATE_LIMIT";
    std::string msg;
};

}  // namespace client::messages
