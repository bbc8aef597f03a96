#pragma once

// The table skin: token, roll-animation, die-face and idle-die sprites loaded by name from the
// archive when the table screen starts, and the turn length the rejoin works with.

#include <string>
#include <vector>

#include "engine/component.h"

namespace client {

class LudoGS : public engine::Component {
  public:
    static LudoGS* Inst;

    std::vector<std::string> Token_image = std::vector<std::string>(4);
    std::vector<std::string> dice_anim = std::vector<std::string>(8);
    std::vector<std::string> blue_dice_image = std::vector<std::string>(6);
    std::vector<std::string> yellow_dice_image = std::vector<std::string>(6);
    std::vector<std::string> green_dice_image = std::vector<std::string>(6);
    std::vector<std::string> red_dice_image = std::vector<std::string>(6);
    std::string yellowReloadDice, redReloadDice, blueReloadDice, greenReloadDice;
    float totalSecond = 30;
    static constexpr char trim_char_arry[] = {'"'};

    // The sprite names looked up, in the order of the skin's lists.
    static const char* const kTokenNames[4];
    static const char* const kDiceAnimNames[8];

    void LoadSprites();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace client
