#pragma once

// The game's sound effects, played only while the stored setting "SOUND" is 1. A clip cuts the one
// still playing.

#include <string>

#include "engine/component.h"
#include "engine/widgets.h"

namespace client {

class SoundManager : public engine::Component {
  public:
    static SoundManager* Inst;

    // Clip names of the archive.
    std::string DiceRoll = "DiceRoll";
    std::string TimeOut = "TimeOut";
    std::string Timer = "Timer";
    std::string MoveToken = "MoveToken";
    std::string ButtonClick = "ButtonClick";
    std::string UserTurn = "UserTurn";
    std::string TokenKill = "TokenKill";
    std::string TokenSafe = "TokenSafe";
    std::string ReachHome = "ReachHome";
    // The tick of each of the own turn's last seconds.
    std::string TimerTick = "TimerTick";

    void PlaySound(const std::string& clip);

    // Plays on the live instance when there is one.
    static void Play(std::string SoundManager::*clip);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::AudioSource* source_ = nullptr;
};

}  // namespace client
