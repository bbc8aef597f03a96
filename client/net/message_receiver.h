#pragma once

// The one path of every server message into the dispatcher. The connection's "res" handler calls
// DeliverServerMessage with the envelope as it came; the local table host calls
// DeliverServerRecord with the record it made, which the door would have decoded. The dispatcher
// (SocketEventReceiver) installs both when it is created and clears them when it goes.
//
//   SetServerMessageReceiver([this](const Json& msg) { ReceiveData(msg); },
//                            [this](const messages::ServerRecord& r) { Dispatch(r); });

#include <functional>

#include "client/core/server_value.h"
#include "client/net/messages/server_record.h"

namespace client {

using ServerMessageReceiver = std::function<void(const Json& envelope)>;
using ServerRecordReceiver = std::function<void(const messages::ServerRecord& record)>;

void SetServerMessageReceiver(ServerMessageReceiver receiver, ServerRecordReceiver records = {});
bool HasServerMessageReceiver();
// Hands the envelope {"en", "data"} to the dispatcher; logs when none is installed.
void DeliverServerMessage(const Json& envelope);
// Hands a message as its record to the dispatcher; logs when none is installed.
void DeliverServerRecord(const messages::ServerRecord& record);

}  // namespace client
