#pragma once

// The handlers of what brings players back: the account's totals, the week's board, the daily
// reward and its claim, the profile edit, and each finished game into the device's history.
// Registered once with the lobby's handlers.

namespace client {

void RegisterProgressRoutes();

}  // namespace client
