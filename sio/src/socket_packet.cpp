#include "socket_packet.h"

#include <array>

namespace sio::detail {

namespace {

constexpr std::array<std::string_view, 6> kReservedEvents = {
    "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A linear scan before parsing, so that deeply nested input is refused before any value is built.
bool nestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool payloadValid(SocketPacketType type, const Json& payload, bool present) {
    switch (type) {
        case SocketPacketType::connect:
            return present && payload.is_object();
        case SocketPacketType::disconnect:
            return !present;
        case SocketPacketType::connect_error:
            return present && (payload.is_object() || payload.is_string());
        case SocketPacketType::event: {
            if (!present || !payload.is_array() || payload.empty()) return false;
            const Json& name = payload.front();
            if (name.is_number()) return true;
            if (!name.is_string()) return false;
            const auto& text = name.get_ref<const std::string&>();
            for (auto reserved : kReservedEvents)
                if (text == reserved) return false;
            return true;
        }
        case SocketPacketType::ack:
            return present && payload.is_array();
        default:
            return false;
    }
}

}  // namespace

std::optional<SocketPacket> decodeSocketPacket(std::string_view text, std::string& error) {
    if (text.empty() || !isDigit(text[0]) || text[0] > '6') {
        error = "unknown packet type";
        return std::nullopt;
    }
    SocketPacket packet;
    packet.type = static_cast<SocketPacketType>(text[0] - '0');
    // Binary packets need attachments that a WebSocket-only, text-only client never takes; the
    // caller drops them, so their body is not looked at.
    if (packet.type == SocketPacketType::binary_event ||
        packet.type == SocketPacketType::binary_ack)
        return packet;

    std::size_t i = 1;
    if (i < text.size() && text[i] == '/') {
        auto comma = text.find(',', i);
        auto end = comma == std::string_view::npos ? text.size() : comma;
        packet.nsp.assign(text.substr(i, end - i));
        i = comma == std::string_view::npos ? text.size() : comma + 1;
    }
    if (i < text.size() && isDigit(text[i])) {
        std::uint64_t id = 0;
        while (i < text.size() && isDigit(text[i])) {
            auto digit = static_cast<std::uint64_t>(text[i] - '0');
            if (id > (UINT64_MAX - digit) / 10) {
                error = "ack id out of range";
                return std::nullopt;
            }
            id = id * 10 + digit;
            ++i;
        }
        packet.ackId = id;
    }
    bool present = i < text.size();
    if (present) {
        auto body = text.substr(i);
        if (!nestingWithin(body, kMaxJsonDepth)) {
            error = "payload nested too deeply";
            return std::nullopt;
        }
        packet.payload = Json::parse(body, nullptr, false);
        if (packet.payload.is_discarded()) {
            error = "invalid payload";
            return std::nullopt;
        }
    }
    if (!payloadValid(packet.type, packet.payload, present)) {
        error = "invalid payload";
        return std::nullopt;
    }
    return packet;
}

std::string encodeConnect(const Json& auth) {
    if (auth.is_object()) return "40" + auth.dump();
    return "40";
}

std::string encodeDisconnect() {
    return "41";
}

std::string encodeEvent(std::string_view event, const Json& args) {
    std::string out = "42[";
    out += Json(std::string(event)).dump();
    for (const auto& arg : args) {
        out += ',';
        out += arg.dump();
    }
    out += ']';
    return out;
}

}  // namespace sio::detail
