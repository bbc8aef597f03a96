// The server address of a client: scheme, host, port and the Engine.IO endpoint path.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sio::detail {

struct ServerUrl {
    bool tls = false;
    std::string host;  // without IPv6 brackets
    std::string port;
    std::string path;   // Engine.IO endpoint, starts and ends with '/'
    std::string query;  // from the URL itself, without '?', already encoded
};

// ws, wss, http, https; empty or "/" path means "/socket.io/".
std::optional<ServerUrl> parseServerUrl(const std::string& url, std::string& error);

// The WebSocket request target of the handshake: path?EIO=4&transport=websocket plus the URL's
// own query and the extra parameters (percent-encoded).
std::string handshakeTarget(const ServerUrl& url,
                            const std::vector<std::pair<std::string, std::string>>& extra);

std::string percentEncode(const std::string& text);

}  // namespace sio::detail
