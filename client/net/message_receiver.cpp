#include "client/net/message_receiver.h"

#include "engine/log.h"

namespace client {

namespace {
ServerMessageReceiver& Slot() {
    static ServerMessageReceiver r;
    return r;
}
}  // namespace

void SetServerMessageReceiver(ServerMessageReceiver receiver) {
    Slot() = std::move(receiver);
}

bool HasServerMessageReceiver() {
    return static_cast<bool>(Slot());
}

void DeliverServerMessage(const Json& envelope) {
    if (!Slot()) {
        engine::log::Info("SocketEventReceiver not built yet : message not dispatched");
        return;
    }
    // A copy: the receiver may replace itself while it runs.
    ServerMessageReceiver r = Slot();
    r(envelope);
}

}  // namespace client
