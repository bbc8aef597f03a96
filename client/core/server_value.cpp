/*
 * Turns a JSON value into text first and parses that text, so a bare 3 and a quoted "3" take the
 * same path to the same number. The keyed overloads find the member with ServerField, then pass it
 * to the single-value overloads.
 */
#include "client/core/server_value.h"

#include <string>

namespace client {

namespace {

// Puts the key in front of a failed conversion's text. Only ServerValueError is caught; other
// exceptions pass through unchanged.
template <typename F>
auto WithKey(std::string_view key, F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const ServerValueError& e) {
        throw ServerValueError("key \"" + std::string(key) + "\": " + e.what());
    }
}

}  // namespace

std::string ServerText(const Json& value) {
    // A JSON string is returned as decoded, so quotes inside its content stay; ServerMessageText
    // trims those.
    if (value.is_string()) return value.get<std::string>();
    return TrimQuotes(value.dump());
}

int32_t ServerInt(const Json& value) {
    return ParseInt32(ServerText(value));
}
double ServerDouble(const Json& value) {
    return ParseDouble(ServerText(value));
}
float ServerFloat(const Json& value) {
    return static_cast<float>(ParseDouble(ServerText(value)));
}
bool ServerFlag(const Json& value) {
    return ParseFlag(ServerText(value));
}

// The result refers into `obj`, so it must not be used after `obj` is gone or the member is
// removed.
const Json& ServerField(const Json& obj, std::string_view key) {
    if (!obj.is_object())
        throw ServerValueError("not an object, looking for \"" + std::string(key) + "\"");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        throw ServerValueError("missing key \"" + std::string(key) + "\"");
    return *it;
}

bool HasServerField(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return false;
    auto it = obj.find(key);
    return it != obj.end() && !it->is_null();
}

std::string ServerText(const Json& obj, std::string_view key) {
    return ServerText(ServerField(obj, key));
}

std::string ServerMessageText(const Json& obj, std::string_view key) {
    return TrimQuotes(ServerText(obj, key));
}

int32_t ServerInt(const Json& obj, std::string_view key) {
    // Looked up outside WithKey because ServerField's own error already names the key.
    const Json& f = ServerField(obj, key);
    return WithKey(key, [&] { return ServerInt(f); });
}
double ServerDouble(const Json& obj, std::string_view key) {
    const Json& f = ServerField(obj, key);
    return WithKey(key, [&] { return ServerDouble(f); });
}
float ServerFloat(const Json& obj, std::string_view key) {
    const Json& f = ServerField(obj, key);
    return WithKey(key, [&] { return ServerFloat(f); });
}
bool ServerFlag(const Json& obj, std::string_view key) {
    const Json& f = ServerField(obj, key);
    return WithKey(key, [&] { return ServerFlag(f); });
}

}  // namespace client
