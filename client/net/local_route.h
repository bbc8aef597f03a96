#pragma once

// While a game is played on this device (against the computer or pass-and-play), the connection
// hands every request to that game's local host instead of the socket; otherwise nothing changes.
//
//   SetLocalRequestRoute([this](const Json& r) { TakeRequest(r); });   // the local game starts
//   SetLocalRequestRoute({});                                          // back to the socket

#include <functional>

#include "client/core/server_value.h"

namespace client {

using LocalRequestRoute = std::function<void(const Json& request)>;

void SetLocalRequestRoute(LocalRequestRoute route);
bool LocalRouteActive();
// Hands the request to the local host; false (and nothing done) when no local game runs.
bool RouteRequestLocally(const Json& request);

}  // namespace client
