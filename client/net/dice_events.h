#pragma once

// The table's game record (client/core/dice_ledger.h) as messages pass the door: the dice keys
// of the server's messages (read with the other values, client/net/messages/dice_keys.h): the
// table's commitment, the seats' commitments and seeds, every numbered roll, the power counts of
// the turn starts, the result's reveal; the roll types this client asks for and its own seed's
// commitment and reveal; the drops of the connection. A message of a game played on this device
// records nothing. The answers the dice ask for (this client's commitment once the table's is
// known, its seed once every seat's commitment is) come back as requests to send.
//
//   for (const auto& r : dice_events::Record("DSC", keys, GS::Inst->diceLedger)) Send(r);
//   dice_events::RecordSent(request, GS::Inst->diceLedger);   // as a request leaves

#include <array>
#include <string>
#include <vector>

#include "client/core/dice_ledger.h"
#include "client/net/messages/dice_keys.h"
#include "client/net/messages/requests.h"
#include "client/net/messages/result.h"

namespace client::dice_events {

struct SeedRequest {
    enum class Kind { Commit, Reveal };  // "DSH" with the seed's SHA-256, "DSR" with the seed
    Kind kind;
    std::string tbid;
    std::string value;
};

// Records a server message; answers the requests the dice ask for now.
std::vector<SeedRequest> Record(const std::string& en, const messages::DiceKeys& keys,
                                DiceLedger& ledger);
// Records a request as it leaves: a roll's type, this client's commitment or its seed.
void RecordSent(const messages::ClientRequest& request, DiceLedger& ledger);
// The connection dropped.
void RecordDrop(DiceLedger& ledger);
// Player names of the result by seat ("" where none).
std::array<std::string, 4> NamesBySeat(const messages::WinnerDeclared& result);

}  // namespace client::dice_events
