#pragma once

// The turn handlers of the receiver: turn start ("UTS") with the board correction that waits for
// a running move, roll result ("RC"), token move ("MUK") and capture ("KUK").

#include <vector>

#include "client/net/messages/turn.h"
#include "engine/routine.h"

namespace client {

class SocketEventReceiver;
struct TokenSteps;

namespace table_events {

// What the handlers do before they use their message's values: each needs the table screen
// (false, and a log line, without it).
bool UTS_Before();
bool RC_Before();
bool KUK_Before();

void UTS_Set_Data(SocketEventReceiver& receiver, const messages::TurnStart& turn);
// Waits until no move animation runs, then puts tokens that differ from "tb_data" on their steps.
engine::Routine setBoardDataOnUTS(std::vector<TokenSteps> seats);
void RC_Set_Data(SocketEventReceiver& receiver, const messages::RollResult& roll);
void MUK_SET_DATA(SocketEventReceiver& receiver, const messages::MoveToken& move);
void KUK_SET(SocketEventReceiver& receiver, const messages::KillToken& capture);

}  // namespace table_events
}  // namespace client
