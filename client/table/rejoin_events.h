#pragma once

// The two rejoin routines started for "RJT_GTI": the full rejoin after a new sign-in (the table is
// rebuilt from the snapshot) and the rejoin of a table still on screen (after a pause or the
// refresh button), which brings the board, the turn and the counts up to date.

#include "client/net/messages/rejoin.h"
#include "engine/routine.h"

namespace client {

class SocketEventReceiver;

namespace table_events {

engine::Routine RJT_GTI_SET(SocketEventReceiver& receiver, messages::RejoinSnapshot snapshot);
engine::Routine setReconnect_RJTGTI_WhenReconnectFromPlaying(SocketEventReceiver& receiver,
                                                             messages::RejoinSnapshot snapshot);

// The prize total of "firstWinner" ... "fourthWinner" ("bonus" + "winning"), to 2 decimals.
double PrizeTotal(const messages::RejoinState& snapshot);
// The prize total as the table shows it ("30.75", "0.67", "40").
std::string PrizeText(double total);

}  // namespace table_events
}  // namespace client
