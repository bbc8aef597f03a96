/*
 * Splits a server URL into scheme, host, port, path and query, fills in defaults, and builds the
 * request target of the WebSocket handshake from the result. parseServerUrl either returns a
 * complete ServerUrl or gives nullopt with the reason in `error`. handshakeTarget then relies on
 * its path being non-empty and ending in '/'.
 */
#include "url.h"

#include <algorithm>
#include <cctype>

namespace sio::detail {

namespace {

std::string lower(std::string text) {
    // The character is taken as unsigned because tolower is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool allDigits(const std::string& text) {
    // The limit of five digits keeps std::stoi in the port check from overflowing.
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::optional<ServerUrl> parseServerUrl(const std::string& url, std::string& error) {
    ServerUrl out;
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        error = "no scheme in URL";
        return std::nullopt;
    }
    auto scheme = lower(url.substr(0, schemeEnd));
    if (scheme == "ws" || scheme == "http") {
        out.tls = false;
    } else if (scheme == "wss" || scheme == "https") {
        out.tls = true;
    } else {
        error = "unsupported scheme \"" + scheme + "\"";
        return std::nullopt;
    }
    auto rest = url.substr(schemeEnd + 3);
    auto fragment = rest.find('#');
    if (fragment != std::string::npos) rest.resize(fragment);
    auto authorityEnd = rest.find_first_of("/?");
    auto authority = rest.substr(0, authorityEnd);
    auto tail = authorityEnd == std::string::npos ? std::string() : rest.substr(authorityEnd);
    if (authority.find('@') != std::string::npos) {
        error = "user information in URL is not supported";
        return std::nullopt;
    }

    std::string portText;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) {
            error = "unterminated IPv6 address";
            return std::nullopt;
        }
        // The brackets are removed: "[::1]:3000" gives the host "::1" and the port "3000".
        out.host = authority.substr(1, close - 1);
        auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "bad characters after IPv6 address";
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        auto colon = authority.rfind(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (out.host.empty()) {
        error = "no host in URL";
        return std::nullopt;
    }
    if (portText.empty()) {
        out.port = out.tls ? "443" : "80";
    } else if (allDigits(portText) && std::stoi(portText) > 0 && std::stoi(portText) < 65536) {
        out.port = portText;
    } else {
        error = "bad port \"" + portText + "\"";
        return std::nullopt;
    }

    auto question = tail.find('?');
    out.path = tail.substr(0, question);
    if (question != std::string::npos) out.query = tail.substr(question + 1);
    // A lone "/" also means the default path, while "/live" becomes "/live/". The default must be
    // filled in first, since back() needs a non-empty string.
    if (out.path.empty() || out.path == "/") out.path = "/socket.io/";
    if (out.path.back() != '/') out.path += '/';
    return out;
}

// Works byte by byte, so a space becomes "%20" and the two UTF-8 bytes C3 A9 become "%C3%A9". The
// unsigned type keeps c >> 4 between 0 and 15 for the table.
std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The URL's own query is inserted as written, so it must already be encoded; only `extra` is
// encoded here. With the default path, the query "a=1" and the pair b, "x y" the result is
// "/socket.io/?EIO=4&transport=websocket&a=1&b=x%20y".
std::string handshakeTarget(const ServerUrl& url,
                            const std::vector<std::pair<std::string, std::string>>& extra) {
    std::string target = url.path + "?EIO=4&transport=websocket";
    if (!url.query.empty()) target += "&" + url.query;
    for (const auto& [key, value] : extra) {
        target += '&';
        target += percentEncode(key);
        target += '=';
        target += percentEncode(value);
    }
    return target;
}

}  // namespace sio::detail
