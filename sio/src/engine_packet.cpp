/*
 * Splits a received frame into its type and data without copying, then reads the session id, ping
 * timings and payload limit from an open packet's JSON. Malformed input gives nullopt and a
 * reason, not an exception.
 */
#include "engine_packet.h"

#include <limits>

#include "json_parser.h"

namespace sio::detail {

std::optional<EnginePacket> decodeEnginePacket(std::string_view frame, std::string& error) {
    if (frame.empty()) {
        error = "empty frame";
        return std::nullopt;
    }
    char digit = frame.front();
    // The enumerators are the digit characters, so this range check makes the cast below valid:
    // "2x" gives ping with data "x".
    if (digit < '0' || digit > '6') {
        error = "unknown packet type";
        return std::nullopt;
    }
    return EnginePacket{static_cast<EnginePacketType>(digit), frame.substr(1)};
}

namespace {

// A positive millisecond count small enough for timers; anything else is refused.
bool readMillis(const nlohmann::ordered_json& open, const char* key,
                std::chrono::milliseconds& out) {
    auto it = open.find(key);
    if (it == open.end() || !it->is_number_integer()) return false;
    auto value = it->get<std::int64_t>();
    // Zero passes. An unsigned value too large for int64 turns negative in the conversion, so it
    // is refused as well.
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) return false;
    out = std::chrono::milliseconds(value);
    return true;
}

}  // namespace

std::optional<OpenInfo> parseOpenPacket(std::string_view data, std::string& error) {
    nlohmann::ordered_json open;
    if (!parseJson(data, open, error) || !open.is_object()) {
        error = "open packet is not a JSON object";
        return std::nullopt;
    }
    OpenInfo info;
    auto sid = open.find("sid");
    if (sid == open.end() || !sid->is_string()) {
        error = "open packet has no sid";
        return std::nullopt;
    }
    info.sid = sid->get<std::string>();
    if (!readMillis(open, "pingInterval", info.pingInterval) ||
        !readMillis(open, "pingTimeout", info.pingTimeout)) {
        error = "open packet has no valid pingInterval/pingTimeout";
        return std::nullopt;
    }
    auto max = open.find("maxPayload");
    // A negative, fractional or non-numeric maxPayload is ignored and the default of 1000000
    // stays.
    if (max != open.end() && max->is_number_unsigned()) info.maxPayload = max->get<std::size_t>();
    return info;
}

}  // namespace sio::detail
