#pragma once

// One entry of the dice-less number strip: its value, and a ring timer while it is current.

#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace client {

class NumberCell : public engine::Component {
  public:
    engine::Text* diceNumber = nullptr;
    engine::Image* timer = nullptr;
    engine::RoutineHandle cancelTimer;

    void setDiceNumber(const std::string& number);
    void disableObject();
    void startTimer(float sec);
    void stopTimer();

  protected:
    void Awake() override;

  private:
    engine::Routine TimerRoutine(float sec);
};

}  // namespace client
