#pragma once

// Sending a request built by SocketEventManager from the lobby screens.

#include <functional>

#include "client/net/messages/requests.h"

namespace client {

class SocketEventManager;

// Builds the request with the live SocketEventManager and sends it through the connection; logs
// and sends nothing while there is no request builder.
void SendLobbyRequest(
    const std::function<messages::ClientRequest(const SocketEventManager&)>& build);

}  // namespace client
