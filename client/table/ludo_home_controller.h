#pragma once

// One colour's corner of the board: its 57-cell path, its four home spots and its four tokens.

#include <string>
#include <vector>

#include "client/table/board_types.h"
#include "engine/component.h"
#include "engine/widgets.h"

namespace client {

class LudoBoxProperty;
class LudoPlayer;

class LudoHomeController : public engine::Component {
  public:
    std::vector<LudoBoxProperty*> way_Point;   // 57 cells, position p at index p - 1
    std::vector<LudoBoxProperty*> home_point;  // 4 cells, token n at index n - 1
    engine::Node* PlayerProfile = nullptr;
    bool status = true;
    std::string tokeColor;
    std::vector<LudoPlayer*> All_player;
    MovementType movemnt_type = MovementType::None;
    engine::Node* HomeAdventure = nullptr;
    engine::Text* score = nullptr;

    // Creates the four tokens from the named template.
    void GeneratePlayer(const std::string& templateName);
    void DisableplayerProfile();
    void MOVE_Player();
    LudoPlayer* GetAutomaticMovementPlayer() const;
    // The tint of this colour's footprints (the "FootPrintColor" child's image colour).
    engine::Color FootPrintColor() const;
};

}  // namespace client
