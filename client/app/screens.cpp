#include "client/app/screens.h"

#include "client/core/splash_screen.h"

namespace client {

void RegisterScreens(engine::World& world) {
    RegisterStartupScreens(world);
}

}  // namespace client
