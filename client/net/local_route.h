#pragma once

// While a game is played on this device (against the computer or pass-and-play), the connection
// hands the table's requests ("RC", "MUK", "LT", "RJT", and the power shop's list its empty power
// buttons ask for) to that game's local host instead of the socket; every other request (a
// sign-in when the server can be reached again, a coin credit) still goes to the server.
//
//   SetLocalRequestRoute([this](const messages::ClientRequest& r) { TakeRequest(r); });
//   SetLocalRequestRoute({});                                          // back to the socket

#include <functional>

#include "client/net/messages/requests.h"

namespace client {

using LocalRequestRoute = std::function<void(const messages::ClientRequest& request)>;

void SetLocalRequestRoute(LocalRequestRoute route);
bool LocalRouteActive();
// Hands a table request to the local host; false (and nothing done) when no local game runs or
// the request is not the table's.
bool RouteRequestLocally(const messages::ClientRequest& request);

}  // namespace client
