// Socket.IO 5 packets, carried inside Engine.IO message packets:
// <type digit>[<attachments>-][<namespace>,][<ack id>][<JSON payload>]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json_parser.h"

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
    // Events: the name (from the payload's first item), or with deferredEventArgs the payload's
    // text in place of `payload` and of the name.
    std::string eventName;
    std::string_view eventText;
};

// Decodes the Socket.IO packet in `text` (the Engine.IO message data). Follows the reference
// parser's validity rules: CONNECT needs an object, DISCONNECT no payload, EVENT a non-empty array
// starting with a (non-reserved) name, ACK an array, CONNECT_ERROR an object or a string. Gives
// nullopt with the reason in `error` for anything else. The payload is parsed here, on the calling
// thread's parser; with deferredEventArgs an EVENT's payload is left unparsed in eventText (which
// points into `text`), for decodeEventPayload on the thread that consumes the event.
std::optional<SocketPacket> decodeSocketPacket(std::string_view text, std::string& error,
                                               bool deferredEventArgs = false);

// An EVENT's payload, parsed once: a non-empty array whose first item names the event. The name
// goes to `name`, the items after it to `args` (an array).
bool decodeEventPayload(std::string_view payload, JsonParser& parser, std::string& name, Json& args,
                        std::string& error);

// The name of an event from its first array item; false for a reserved or non-name item.
bool eventName(const Json& first, std::string& name);

// Engine.IO message frames ready for the wire ("4" + Socket.IO packet), root namespace.
std::string encodeConnect(const Json& auth);  // auth: an object, or null for none
std::string encodeDisconnect();
// args: a JSON array. Throws nlohmann::json::type_error on strings that are not UTF-8.
std::string encodeEvent(std::string_view event, const Json& args);

}  // namespace sio::detail
