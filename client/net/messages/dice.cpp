/*
 * Reads the optional table id and the list of seat hashes, leaving either unset when its key is
 * absent.
 */
#include "client/net/messages/dice.h"

#include "client/net/messages/decode.h"

namespace client::messages {

SeedCommitments DecodeSeedCommitments(const Json& data) {
    SeedCommitments s;
    if (HasServerField(data, "tbid")) s.tbid = ServerText(data, "tbid");
    // An entry that is not a string becomes "" and is not skipped, so the index stays the seat.
    if (data.is_object() && data.contains("diceSeedHashes") && data["diceSeedHashes"].is_array())
        for (const Json& h : data["diceSeedHashes"])
            s.seedHashes.push_back(h.is_string() ? h.get<std::string>() : std::string());
    return s;
}

}  // namespace client::messages
