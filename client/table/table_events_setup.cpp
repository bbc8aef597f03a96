/*
 * Start-up wiring: registers the table routes, then creates the reconnection handling in the
 * world.
 */
#include "client/table/table_events_setup.h"

#include "client/table/ludo_reconnection.h"
#include "client/table/table_routes.h"

namespace client {

void RegisterTableEvents(engine::World& world) {
    RegisterTableRoutes();
    CreateLudoReconnection(world);
}

}  // namespace client
