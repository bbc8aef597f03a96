#pragma once

// The lobby's screen ("Dashboard": the lobby with its play-online, play-with-friends, profile and
// connecting overlays) and the services the lobby relies on from the start-up screen on (web and
// pictures, the deep-link referral data, the notification channels).

namespace engine {
class Node;
class World;
}  // namespace engine

namespace client {

void RegisterLobbyScreens(engine::World& world);
// Builds the lobby's tree under `root`.
void BuildDashboardScreen(engine::Node& root);

}  // namespace client
