/*
 * Starts the table events' background handling by creating LudoReconnection.
 */
#include "client/net/table_events_setup.h"

#include "client/net/ludo_reconnection.h"

namespace client {

void RegisterTableEvents(engine::World& world) {
    CreateLudoReconnection(world);
}

}  // namespace client
