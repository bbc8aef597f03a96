#pragma once

// The shop's messages from the server: the power-pack list ("INAPPPOWERLIST"), the power counts
// ("POWERSTABLE"), the coin balance ("UC"), a game request refused for its fee ("ERROR") and the
// outcome of a coin credit ("COINSUPDATE").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/net/messages/field.h"
#include "client/net/messages/turn.h"

namespace client::messages {

// An entry of the pack list, every value as the shop shows it.
struct PowerPack {
    std::string id;  // "_id"
    std::string packId;
    std::string evenPower, oddPower, highPower, lowPower;
    std::string coins;
};

struct PowerPackList {
    static constexpr const char* kEvent = "INAPPPOWERLIST";
    bool isList = false;                   // the payload is an array
    std::vector<PowerPack> packs;          // the entries up to the first that does not read
    std::optional<std::string> stoppedAt;  // why that entry did not read
};

struct PowerTable {
    static constexpr const char* kEvent = "POWERSTABLE";
    PowerCounts powers;
    bool operator==(const PowerTable&) const = default;
};

struct CoinsChanged {
    static constexpr const char* kEvent = "UC";
    double coins = 0;
};

struct GameRequestRefused {
    static constexpr const char* kEvent = "ERROR";
};

// The outcome of a "COINSUPDATE" request.
struct CoinsCredit {
    static constexpr const char* kEvent = "COINSUPDATE";
    std::string type;                // "iap" or "ads"; the other keys are read for these two
    std::string purchaseId;          // "iap"
    std::string status;              // "credited", or a refusal
    Field<std::string> reason;       // of a refusal
    std::optional<std::string> msg;  // what to tell the player, when the server says it
    std::vector<size_t> bad;         // "ads": the refused tokens, by their place in the request
};

}  // namespace client::messages
