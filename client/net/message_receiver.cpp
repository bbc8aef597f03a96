/*
 * Keeps one slot for envelopes and one for records, and calls the slot's function directly. A
 * message that finds its slot empty is logged and dropped, not held for later.
 */
#include "client/net/message_receiver.h"

#include "engine/log.h"

namespace client {

namespace {
ServerMessageReceiver& Slot() {
    static ServerMessageReceiver r;
    return r;
}
ServerRecordReceiver& RecordSlot() {
    static ServerRecordReceiver r;
    return r;
}
constexpr const char* kNotBuilt = "SocketEventReceiver not built yet : message not dispatched";
}  // namespace

// Both slots are replaced together, so a call with the first argument alone clears the record
// slot.
void SetServerMessageReceiver(ServerMessageReceiver receiver, ServerRecordReceiver records) {
    Slot() = std::move(receiver);
    RecordSlot() = std::move(records);
}

bool HasServerMessageReceiver() {
    return static_cast<bool>(Slot());
}

void DeliverServerMessage(const Json& envelope) {
    if (!Slot()) {
        engine::log::Info(kNotBuilt);
        return;
    }
    // A copy: the receiver may replace itself while it runs.
    ServerMessageReceiver r = Slot();
    r(envelope);
}

void DeliverServerRecord(const messages::ServerRecord& record) {
    if (!RecordSlot()) {
        engine::log::Info(kNotBuilt);
        return;
    }
    // Copied as above: replacing the slot during the call would destroy the function that is
    // running.
    ServerRecordReceiver r = RecordSlot();
    r(record);
}

}  // namespace client
