#pragma once

// The board: the four homes, the four seat panels, the destination burst, and the fit of the
// board to the screen's shape.

#include <vector>

#include "engine/component.h"
#include "engine/widgets.h"

namespace client {

class LudoHomeController;
class LudoMatchController;
class Players;

class LudoBoardController : public engine::Component {
  public:
    static LudoBoardController* Inst;

    std::vector<LudoHomeController*> home_controller;
    LudoMatchController* mc = nullptr;
    std::vector<Players*> player_list;
    engine::AnimationPlayer* DestinationBlast = nullptr;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace client
