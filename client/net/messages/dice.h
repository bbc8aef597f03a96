#pragma once

// The verifiable dice's own message from the server: every seat's seed commitment ("DSC"). Its
// keys, and the dice keys of the table messages, go into the table's game record
// (client/net/dice_events.h).

#include <optional>
#include <string>
#include <vector>

namespace client::messages {

struct SeedCommitments {
    static constexpr const char* kEvent = "DSC";
    std::optional<std::string> tbid;
    std::vector<std::string> seedHashes;  // "diceSeedHashes", by seat ("" for a free seat)
};

}  // namespace client::messages
