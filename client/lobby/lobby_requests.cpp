/*
 * Passes the live SocketEventManager to the caller's build function and sends what it returns;
 * without one the build function is not run.
 */
#include "client/lobby/lobby_requests.h"

#include "client/net/other_areas.h"
#include "client/net/socket_event_manager.h"

namespace client {

void SendLobbyRequest(
    const std::function<messages::ClientRequest(const SocketEventManager&)>& build) {
    if (!SocketEventManager::Inst) {
        link::Skipped("SocketEventManager");
        return;
    }
    link::SendData(build(*SocketEventManager::Inst));
}

}  // namespace client
