/*
 * Collects creation callbacks in one process-wide list and runs them, in the order they were
 * added, against a world. The address of the last world served blocks a second run for it.
 */
#include "client/core/startup_services.h"

#include <vector>

namespace client {

namespace {
struct Registry {
    std::vector<StartupService> services;
    const engine::World* createdIn = nullptr;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

void AddStartupService(StartupService create) {
    R().services.push_back(std::move(create));
}

void CreateStartupServices(engine::World& world) {
    if (R().createdIn == &world) return;
    // Set before the loop, so a callback that calls CreateStartupServices again with the same
    // world returns at once instead of recursing.
    R().createdIn = &world;
    for (auto& s : R().services) s(world);
}

void ResetStartupServicesForTest() {
    R().createdIn = nullptr;
}

}  // namespace client
