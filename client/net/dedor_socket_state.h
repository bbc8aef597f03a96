#pragma once

#include <cstdint>

namespace client {

// The connection state. The connection only ever assigns Connect, Running, Error and Disconnect.
enum class DEDORSocketState : int32_t {
    None = 0,
    Close = 1,
    Connect = 2,
    Open = 3,
    Running = 4,
    Error = 5,
    Disconnect = 6,
};

// "None", "Connect", ... (the automation port shows these).
const char* DEDORSocketStateName(DEDORSocketState s);

// The two Socket.IO events of the protocol.
enum class LudoEvents : int32_t { req = 0, res = 1 };
const char* LudoEventName(LudoEvents e);

}  // namespace client
