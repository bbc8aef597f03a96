// Socket.IO 5 packets, carried inside Engine.IO message packets:
// <type digit>[<attachments>-][<namespace>,][<ack id>][<JSON payload>]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sio::detail {

using Json = nlohmann::ordered_json;

enum class SocketPacketType {
    connect = 0,
    disconnect = 1,
    event = 2,
    ack = 3,
    connect_error = 4,
    binary_event = 5,
    binary_ack = 6,
};

struct SocketPacket {
    SocketPacketType type = SocketPacketType::connect;
    std::string nsp = "/";
    std::optional<std::uint64_t> ackId;
    Json payload;  // null when the packet carries none (binary packets: never decoded)
    // Events decoded with deferredEventArgs: the name, and the whole payload array's text (checked
    // valid) in place of `payload`.
    std::string eventName;
    std::string_view eventText;
};

// Deepest nesting of arrays and objects accepted in a payload. Far beyond anything a real server
// sends, and low enough that recursive code working on the value (copy, dump) cannot exhaust the
// stack.
inline constexpr int kMaxJsonDepth = 128;

// Decodes the Socket.IO packet in `text` (the Engine.IO message data). Follows the reference
// parser's validity rules: CONNECT needs an object, DISCONNECT no payload, EVENT a non-empty array
// starting with a (non-reserved) name, ACK an array, CONNECT_ERROR an object or a string. Gives
// nullopt with the reason in `error` for anything else.
// With deferredEventArgs an EVENT's arguments are only checked, not built: the consumer builds
// them from eventText (which points into `text`) with readJson, on its own thread.
// `sizes`, if given, gets the deferred event's container sizes (JsonReader::check) appended, for
// the reader that builds it later.
std::optional<SocketPacket> decodeSocketPacket(std::string_view text, std::string& error,
                                               bool deferredEventArgs = false,
                                               std::vector<std::uint32_t>* sizes = nullptr);

// The name of an event from its first array item; false for a reserved or non-name item.
bool eventName(const Json& first, std::string& name);

// Engine.IO message frames ready for the wire ("4" + Socket.IO packet), root namespace.
std::string encodeConnect(const Json& auth);  // auth: an object, or null for none
std::string encodeDisconnect();
// args: a JSON array. Throws nlohmann::json::type_error on strings that are not UTF-8.
std::string encodeEvent(std::string_view event, const Json& args);

}  // namespace sio::detail
