#pragma once

// The table join and snapshot handlers of the receiver: "GTI" (own seat and table settings), the
// table snapshot (seat panels, tokens, player list), the player list of a private table once it
// starts, and "JT" (a later player at a private table).

#include "client/core/server_value.h"

namespace client {

class SocketEventReceiver;
struct PlayerInfo;

namespace table_events {

// False when the "GTI" is refused (before a sign-in, or for another user): nothing changed.
bool Set_GTI_Data(SocketEventReceiver& receiver, const Json& data);
// Also the snapshot step of the private-table "GTI" and of the full rejoin; closes the overlay
// in every case.
void TAD_DATA_SET(SocketEventReceiver& receiver, const Json& data);
void setAllPlayerIndex(SocketEventReceiver& receiver);
void setJTData(SocketEventReceiver& receiver, const Json& data);

// A player entry ("si", "ui" with "un" and "pp") as an entry of the turn controller's list.
PlayerInfo MakePlayerInfo(const Json& entry);

}  // namespace table_events
}  // namespace client
