#pragma once

// The one path of every server message into the dispatcher. The connection's "res" handler calls
// DeliverServerMessage; the dispatcher (SocketEventReceiver) installs its ReceiveData with
// SetServerMessageReceiver when it is created and clears it when it goes.
//
//   SetServerMessageReceiver([this](const Json& msg) { ReceiveData(msg); });

#include <functional>

#include "client/core/server_value.h"

namespace client {

using ServerMessageReceiver = std::function<void(const Json& envelope)>;

void SetServerMessageReceiver(ServerMessageReceiver receiver);
bool HasServerMessageReceiver();
// Hands the envelope {"en", "data"} to the dispatcher; logs when none is installed.
void DeliverServerMessage(const Json& envelope);

}  // namespace client
