#pragma once

// A table snapshot names the user it is for ("uid"): only the signed-in user's own (or, at a
// local table, the device player's) is applied; the user's id is never taken from it.
//
//   RequireOwnUser(*info.uid);   // throws ServerValueError, with the reason, otherwise

#include <optional>
#include <string>

namespace client {

// Throws before any sign-in and for a snapshot of another user.
void RequireOwnUser(const std::string& uid);
// The same for a snapshot that may name none: without "uid" it throws as for a missing key.
void RequireOwnUser(const std::optional<std::string>& uid);

}  // namespace client
