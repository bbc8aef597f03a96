#pragma once

// Long-lived components of other areas that are created with the start-up screen, once per run,
// after the global state, the configuration and the socket connection. An area adds its own from
// its registration function (called before the first screen loads):
//
//   AddStartupService([](engine::World& w) { CreateSocketEventManager(w); });

#include <functional>

namespace engine {
class World;
}

namespace client {

using StartupService = std::function<void(engine::World&)>;

void AddStartupService(StartupService create);
// Runs every added service's creation once (later calls do nothing).
void CreateStartupServices(engine::World& world);
// For tests that build several worlds in one process.
void ResetStartupServicesForTest();

}  // namespace client
