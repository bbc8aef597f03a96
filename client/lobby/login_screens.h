#pragma once

// The sign-in area's part of the screen list: the "Login" screen, the first lobby, and the
// long-lived request builder, dispatcher and login components that come with the start-up screen.

namespace engine {
class World;
}

namespace client {

void RegisterSignInScreens(engine::World& world);

// Makes SocketEventManager, SocketEventReceiver, GoogleLoginListener and LoginProccess on
// persistent nodes (each once).
void CreateSignInServices(engine::World& world);

}  // namespace client
