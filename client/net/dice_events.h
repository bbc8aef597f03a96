#pragma once

// The dice keys of the server's messages and of this client's requests, read at the door into the
// table's game record (client/core/dice_ledger.h): the table's commitment, the seats' commitments
// and seeds, every numbered roll, the power counts of the turn starts, the result's reveal; the
// roll types this client asks for and its own seed's commitment and reveal; the drops of the
// connection. Every key is read here and nowhere else; a message of a game played on this device
// records nothing. The answers the dice ask for (this client's commitment once the table's is
// known, its seed once every seat's commitment is) come back as requests to send.
//
//   for (const auto& r : dice_events::Record("DSC", data, GS::Inst->diceLedger)) Send(r);
//   dice_events::RecordSent(request, GS::Inst->diceLedger);   // as a request leaves

#include <array>
#include <string>
#include <vector>

#include "client/core/dice_ledger.h"
#include "client/core/server_value.h"

namespace client::dice_events {

struct SeedRequest {
    enum class Kind { Commit, Reveal };  // "DSH" with the seed's SHA-256, "DSR" with the seed
    Kind kind;
    std::string tbid;
    std::string value;
};

// Records a server message; answers the requests the dice ask for now.
std::vector<SeedRequest> Record(const std::string& en, const Json& data, DiceLedger& ledger);
// Records a request as it leaves: a roll's type, this client's commitment or its seed.
void RecordSent(const Json& request, DiceLedger& ledger);
// The connection dropped.
void RecordDrop(DiceLedger& ledger);
// Player names of the result by seat ("" where none).
std::array<std::string, 4> NamesBySeat(const Json& wd);

}  // namespace client::dice_events
