#include "client/app/screens.h"

#include "client/core/splash_screen.h"
#include "client/table/table_screen.h"

namespace client {

void RegisterScreens(engine::World& world) {
    RegisterStartupScreens(world);
    RegisterTableScreens(world);
}

}  // namespace client
