#pragma once

namespace engine {
class World;
}

namespace client {

// The table events' long-lived parts: the background handling (LudoReconnection) and the table
// section of the automation port's state.
void RegisterTableEvents(engine::World& world);

}  // namespace client
