#pragma once

// Where the desktop sandboxes reach their services: the sandbox store and the sandbox advertising
// network run beside the game server, on its configuration port (the phone's real store and
// advertising network have their own servers).

#include <string>

namespace client {

// The configuration port's address (http or https, as the run speaks to the server) + path.
std::string SandboxServiceUrl(const std::string& path);

}  // namespace client
