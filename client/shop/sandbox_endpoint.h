#pragma once

// Where the desktop sandboxes reach their services: the sandbox store and the sandbox advertising
// network run beside the game server, on its configuration port (the phone's real store and
// advertising network have their own servers).

#include <string>

namespace client {

// "http://<server host>:<configuration port>" + path.
std::string SandboxServiceUrl(const std::string& path);

}  // namespace client
