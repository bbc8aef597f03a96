// libFuzzer target for everything the client decodes from the network: Engine.IO frames, the open
// packet and Socket.IO packets, then the paths a received value takes (copy, dump).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine_packet.h"
#include "socket_packet.h"

using namespace sio::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view frame(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto packet = decodeEnginePacket(frame, error);
    if (!packet) return 0;
    if (packet->type == EnginePacketType::open) {
        parseOpenPacket(packet->data, error);
    } else if (packet->type == EnginePacketType::message) {
        if (auto decoded = decodeSocketPacket(packet->data, error)) {
            Json copy = decoded->payload;
            (void)copy.dump(-1, ' ', false, Json::error_handler_t::replace);
            if (decoded->type == SocketPacketType::event) {
                copy.erase(copy.begin());
                (void)encodeEvent("echo", copy);
            }
        }
    }
    return 0;
}
