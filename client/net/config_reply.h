#pragma once

// The start-up configuration reply applied to the start-up's records (ServerConfig and GS), key
// by key in the reply's order: false (after "Config Data Error !!" and the reason) at the first
// key that does not read, keeping what was applied before. The start-up reaches it through
// ServerHooks (client/core/server_hooks.h).

#include <string>

namespace client {

bool ApplyConfigReply(const std::string& body);

}  // namespace client
