#pragma once

// The checkable-dice keys of the server's messages, read at the door: the commitment ("GTI",
// "TAD", "RJT_GTI"), the seats' seeds ("TAD", "RJT_GTI"), numbered rolls ("RC", "UTS",
// "RJT_GTI") and the reveal of the result ("WD"). Messages without the keys (an older server, a
// dice-less table) record nothing. A key that does not read is logged and left out; the message's
// own handler runs as before.
//
//   dice_events::Record("RC", data, GS::Inst->diceLedger);
//   auto reveal = dice_events::DecodeReveal(wdData);  // nullopt: no reveal

#include <array>
#include <optional>
#include <string>

#include "client/core/dice_ledger.h"
#include "client/core/server_value.h"
#include "client/table/dice_proof.h"

namespace client::dice_events {

void Record(const std::string& en, const Json& data, DiceLedger& ledger);
std::optional<dice_proof::Reveal> DecodeReveal(const Json& wd);
// Player names of the result by seat ("" where none).
std::array<std::string, 4> NamesBySeat(const Json& wd);

}  // namespace client::dice_events
