// Engine.IO 4 packets: one WebSocket text frame each, a type digit followed by the data.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sio::detail {

enum class EnginePacketType : char {
    open = '0',
    close = '1',
    ping = '2',
    pong = '3',
    message = '4',
    upgrade = '5',
    noop = '6',
};

struct EnginePacket {
    EnginePacketType type;
    std::string_view data;  // points into the decoded frame
};

// Empty frames and unknown type digits give nullopt, with the reason in `error`.
std::optional<EnginePacket> decodeEnginePacket(std::string_view frame, std::string& error);

// The data of the server's open packet.
struct OpenInfo {
    std::string sid;
    std::chrono::milliseconds pingInterval{25000};
    std::chrono::milliseconds pingTimeout{20000};
    std::size_t maxPayload = 1000000;
};

// Requires an object with a string "sid" and non-negative integer ping values; "maxPayload" may be
// missing (older servers).
std::optional<OpenInfo> parseOpenPacket(std::string_view data, std::string& error);

}  // namespace sio::detail
