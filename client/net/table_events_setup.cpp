#include "client/net/table_events_setup.h"

#include "client/net/ludo_reconnection.h"
#include "client/net/table_automation_state.h"

namespace client {

void RegisterTableEvents(engine::World& world) {
    CreateLudoReconnection(world);
    RegisterTableAutomationState();
}

}  // namespace client
