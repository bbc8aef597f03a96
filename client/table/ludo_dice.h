#pragma once

// One seat's die: the local player's roll tap (plain or with a dice power), the roll animation
// every client plays for the server's roll, and the final face in the active colour.

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/scheduler.h"
#include "engine/widgets.h"

namespace client {

class LudoMatchController;

class LudoDice : public engine::Component {
  public:
    static LudoDice* Inst;

    LudoMatchController* mc = nullptr;
    engine::RoutineHandle diceAnim;
    bool myTurn = false;
    int32_t animaval = 0;

    void RollDice(const std::string& rollDiceType);
    void Send_DiceRollEvent(const std::string& rollDiceType);
    void checkDicePower(const std::string& rollDiceType);
    void resetDiceProperty();
    void ReceiveRollDice(bool move);
    void StopDiceAnimation();
    void SEtFinalDicecount();
    void setMovementPRopertyWhenREconnection();
    void ChangeSprite();

    engine::Image* image() const;
    engine::AnimationPlayer* idle() const;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Routine RollAnimation();
    void Completion(bool completed);
    engine::TimerHandle frames_;
};

}  // namespace client
