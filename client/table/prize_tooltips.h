#pragma once

// The result screen's prize tooltips filled from what the result ("WD") and the rejoin
// ("RJT_GTI") carry: "firstWinner" ... "fourthWinner", each {"winning", "bonus"}, where present.

#include "client/net/messages/result.h"

namespace client::table_events {

void ShowPrizeTooltips(const messages::RankPrizes& prizes);

}  // namespace client::table_events
