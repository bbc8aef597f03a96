/*
 * Holds one process-wide route and decides by a request's type whether it goes there. The route
 * runs inside the caller's call.
 */
#include "client/net/local_route.h"

#include <utility>

#include "client/net/messages/encode.h"
#include "engine/log.h"

namespace client {

namespace {
// Built on first use, so it does not depend on the order in which static objects are set up.
LocalRequestRoute& Route() {
    static LocalRequestRoute route;
    return route;
}
}  // namespace

void SetLocalRequestRoute(LocalRequestRoute route) {
    Route() = std::move(route);
}

bool LocalRouteActive() {
    return static_cast<bool>(Route());
}

bool RouteRequestLocally(const messages::ClientRequest& request) {
    if (!Route()) return false;
    // The choice is a list of types: a new table request must be added here, or it passes the
    // local host by.
    const bool table = std::holds_alternative<messages::RollRequest>(request) ||
                       std::holds_alternative<messages::MoveRequest>(request) ||
                       std::holds_alternative<messages::LeaveRequest>(request) ||
                       std::holds_alternative<messages::RejoinRequest>(request) ||
                       std::holds_alternative<messages::PowerListRequest>(request) ||
                       std::holds_alternative<messages::ChatRequest>(request);
    if (!table) return false;
    // The log shows the encoded envelope, though the route takes the typed request.
    engine::log::Info("<color=blue>Local : </color>{}", messages::Encode(request).dump());
    auto route = Route();  // the host may end the local game while it handles the request
    route(request);
    return true;
}

}  // namespace client
