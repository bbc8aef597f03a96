#include "client/net/local_route.h"

#include <utility>

#include "engine/log.h"

namespace client {

namespace {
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

bool RouteRequestLocally(const Json& request) {
    if (!Route()) return false;
    static const char* const kTable[] = {"RC", "MUK", "LT", "RJT", "INAPPPOWERLIST"};
    const Json* en = request.is_object() && request.contains("en") ? &request["en"] : nullptr;
    if (!en || !en->is_string()) return false;
    bool table = false;
    for (const char* name : kTable) table = table || *en == name;
    if (!table) return false;
    engine::log::Info("<color=blue>Local : </color>{}", request.dump());
    auto route = Route();  // the host may end the local game while it handles the request
    route(request);
    return true;
}

}  // namespace client
