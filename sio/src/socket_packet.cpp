/*
 * Turns Socket.IO packet text into checked packets and builds the frames the client sends.
 * Decoding goes from left to right (type digit, optional namespace, optional ack id, payload) and
 * then checks the payload against the packet type. An event's payload can be left as text and
 * finished later by decodeEventPayload, which names the event by the same rule, eventName.
 * Encoding puts the Engine.IO "4" in front, whereas decoding expects it to be gone already.
 */
#include "socket_packet.h"

#include <array>

namespace sio::detail {

namespace {

constexpr std::array<std::string_view, 6> kReservedEvents = {
    "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// `present` is kept apart from a null payload: "1" is a valid disconnect, while "1null" carries a
// payload and is refused.
bool payloadValid(SocketPacketType type, const Json& payload, bool present, std::string& name) {
    switch (type) {
        case SocketPacketType::connect:
            return present && payload.is_object();
        case SocketPacketType::disconnect:
            return !present;
        case SocketPacketType::connect_error:
            return present && (payload.is_object() || payload.is_string());
        case SocketPacketType::event:
            return present && payload.is_array() && !payload.empty() &&
                   eventName(payload.front(), name);
        case SocketPacketType::ack:
            return present && payload.is_array();
        default:
            return false;
    }
}

}  // namespace

bool eventName(const Json& first, std::string& name) {
    // A number becomes its JSON text, so the item 7 names the event "7". `name` is overwritten
    // even when a reserved word makes the result false.
    if (first.is_number()) {
        name = first.dump();
        return true;
    }
    if (!first.is_string()) return false;
    name = first.get<std::string>();
    for (auto reserved : kReservedEvents)
        if (name == reserved) return false;
    return true;
}

bool decodeEventPayload(std::string_view payload, JsonParser& parser, std::string& name, Json& args,
                        std::string& error) {
    Json first;
    if (!parser.parse(payload, args, error, &first)) {
        error = "invalid payload: " + error;
        return false;
    }
    // An empty array leaves `first` null, which names nothing either.
    if (!args.is_array() || !eventName(first, name)) {
        error = "invalid payload";
        return false;
    }
    return true;
}

std::optional<SocketPacket> decodeSocketPacket(std::string_view text, std::string& error,
                                               bool deferredEventArgs) {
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
    // Without a comma the namespace runs to the end of the text: "1/chat" gives "/chat" and no
    // payload.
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
            // Tested before the multiplication, which would wrap: with id at 1844674407370955161 a
            // last digit of 5 still fits and 6 is refused.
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
    // On this path neither the JSON nor the event name has been checked; the packet carries only
    // its namespace, ack id and raw text.
    if (present && deferredEventArgs && packet.type == SocketPacketType::event) {
        packet.eventText = text.substr(i);
        return packet;
    }
    if (present) {
        if (!parseJson(text.substr(i), packet.payload, error)) {
            error = "invalid payload: " + error;
            return std::nullopt;
        }
    }
    if (!payloadValid(packet.type, packet.payload, present, packet.eventName)) {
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

// The name goes through Json so that quotes and control characters are escaped. "move" with
// [1,true] gives 42["move",1,true]; an empty array gives 42["move"].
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
