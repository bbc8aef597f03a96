#pragma once

// A first, small lobby: the signed-in user's name and coins, so the way from launch to the lobby
// shows. The full lobby (DashBoardController) replaces it.

#include "engine/component.h"

namespace engine {
class Node;
class Text;
class World;
}  // namespace engine

namespace client {

class BasicDashboard : public engine::Component {
  public:
    engine::Text* userName = nullptr;
    engine::Text* userChips = nullptr;

    // Shows GS::Inst->userinfo's name and coins (a whole amount without decimals).
    void Refresh();

  protected:
    void Start() override;
    void Update() override;
};

// Builds the small lobby under a screen's root.
void BuildBasicDashboard(engine::Node& root);
// Registers the "Dashboard" screen unless the full lobby has registered it already.
void RegisterBasicDashboard(engine::World& world);

}  // namespace client
