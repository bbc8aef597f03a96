#include "client/app/screens.h"

#include "client/core/splash_screen.h"
#include "client/lobby/lobby_screens.h"
#include "client/lobby/login_screens.h"
#include "client/net/dedor_socket_connection.h"
#include "client/table/table_events_setup.h"
#include "client/shop/shop_screens.h"
#include "client/table/table_screen.h"

namespace client {

void RegisterScreens(engine::World& world) {
    RegisterStartupScreens(world);
    RegisterConnection();         // the first of the start-up's services
    RegisterLobbyScreens(world);  // before sign-in: the full lobby takes "Dashboard"
    RegisterSignInScreens(world);
    RegisterTableScreens(world);
    RegisterShopScreens(world);
    RegisterTableEvents(world);
}

}  // namespace client
