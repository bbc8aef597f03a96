#include "client/core/server_value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace client {

namespace {

bool IsTrimChar(char c) {
    for (char t : BasicStuff::trim_char_arry)
        if (c == t) return true;
    return false;
}

std::string_view StripSpace(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

[[noreturn]] void Fail(std::string_view what, std::string_view text) {
    throw ServerValueError(std::string(what) + ": \"" + std::string(text) + "\"");
}

template <typename F>
auto WithKey(std::string_view key, F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const ServerValueError& e) {
        throw ServerValueError("key \"" + std::string(key) + "\": " + e.what());
    }
}

}  // namespace

std::string TrimQuotes(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsTrimChar(text[b])) ++b;
    while (e > b && IsTrimChar(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string ServerText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return TrimQuotes(value.dump());
}

int32_t ParseInt32(std::string_view text) {
    std::string_view s = StripSpace(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() ||
        v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        Fail("not a 32-bit integer", text);
    return static_cast<int32_t>(v);
}

double ParseDouble(std::string_view text) {
    std::string_view s = StripSpace(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        Fail("not a number", text);
    return v;
}

bool ParseFlag(std::string_view text) {
    std::string s(StripSpace(text));
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") return true;
    if (s == "false") return false;
    Fail("not a flag", text);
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
