#pragma once

// The turn handlers of the receiver: turn start ("UTS") with the board correction that waits for
// a running move, roll result ("RC"), token move ("MUK") and capture ("KUK").

#include "client/core/server_value.h"
#include "engine/routine.h"

namespace client {

class SocketEventReceiver;

namespace table_events {

void UTS_Set_Data(SocketEventReceiver& receiver, const Json& data);
// Waits until no move animation runs, then puts tokens that differ from "tb_data" on their steps.
engine::Routine setBoardDataOnUTS(Json data);
void RC_Set_Data(SocketEventReceiver& receiver, const Json& data);
void MUK_SET_DATA(SocketEventReceiver& receiver, const Json& data);
void KUK_SET(SocketEventReceiver& receiver, const Json& data);

}  // namespace table_events
}  // namespace client
