#pragma once

// The table join and snapshot handlers of the receiver: "GTI" (own seat and table settings), the
// table snapshot (seat panels, tokens, player list), the player list of a private table once it
// starts, and "JT" (a later player at a private table).

#include "client/net/messages/table_join.h"
#include "engine/routine.h"

namespace client {

class SocketEventReceiver;
struct PlayerInfo;

namespace table_events {

// False when the "GTI" is refused (before a sign-in, or for another user): nothing changed.
bool Set_GTI_Data(SocketEventReceiver& receiver, const messages::TableInfo& info);
// Also the snapshot step of the private-table "GTI" and of the full rejoin; closes the overlay
// in every case.
void TAD_DATA_SET(SocketEventReceiver& receiver, const messages::TableSnapshot& snapshot);
void setAllPlayerIndex(SocketEventReceiver& receiver);
void setJTData(SocketEventReceiver& receiver, const messages::PlayerJoined& joined);
// The private table's "GTI": waits 0.5 s for its screen, then applies the table snapshot.
engine::Routine waitUntilSceneLoad(SocketEventReceiver& receiver, messages::TableSnapshot snapshot);

// A player entry ("si", "ui" with "un" and "pp") as an entry of the turn controller's list.
PlayerInfo MakePlayerInfo(const messages::SnapshotPlayer& player);

}  // namespace table_events
}  // namespace client
