#pragma once

// The lobby's handlers of server messages: the fee list, a private table's message, the referral
// code, the nonce a Google sign-in waits for, the coin balance on the lobby, the end of the
// connecting panel when a game request is refused or the server is in maintenance, and the
// sign-in reply's account for the next sign-in. Registered once; each reaches its component's
// live instance, or logs that it is not there.

namespace client {

void RegisterLobbyRoutes();

}  // namespace client
