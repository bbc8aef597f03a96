#pragma once

namespace engine {
class World;
}

namespace client {

// The table events' long-lived part: the background handling (LudoReconnection). The table's
// section of the automation port's state comes with the table screens.
void RegisterTableEvents(engine::World& world);

}  // namespace client
