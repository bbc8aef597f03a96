#pragma once

// A seat panel: the on-screen frame of one seat (profile, die, timer ring, power counts), tied to
// the home of its colour.

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/widgets.h"

namespace client {

class LudoHomeController;
class LudoDice;

class Players : public engine::Component {
  public:
    int32_t SeatIndex = 0;
    std::string tokenColor;
    std::string PlayerID;
    engine::Image* PlayerProfile = nullptr;
    engine::Button* Dice = nullptr;
    LudoHomeController* PlayerHome = nullptr;
    engine::Image* innerBg = nullptr;
    engine::Image* timerFill = nullptr;
    // The seat's own ring colour, and the digits of the own turn's seconds on their face.
    engine::Color ringColour;
    engine::Node* timerFace = nullptr;
    engine::Text* timerText = nullptr;
    engine::Node* diceObject = nullptr;
    engine::Text* playerName = nullptr;
    std::string status;
    int32_t turnCount = 0;
    int32_t eventCount = 0, oddCount = 0, highCount = 0, lowCount = 0;

    LudoDice* dice() const;
    engine::Image* diceImage() const;
    engine::AnimationPlayer* diceAnimation() const;

    void GeneRatePlayer();
    void updateReloadDice();
    void updateDiceMainBG() {}
    void resetMainDice() {}

  protected:
    void Awake() override;
};

}  // namespace client
