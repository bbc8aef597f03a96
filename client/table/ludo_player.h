#pragma once

// One playing piece: its home, number and path position; the tap that asks the server to move
// it, and the animations of the moves the server reports (hop by hop, the walk back after a
// capture, the finish hop).

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace client {

class LudoHomeController;
class LudoMatchController;
class LudoBoxProperty;

class LudoPlayer : public engine::Component {
  public:
    LudoHomeController* playerHome = nullptr;
    LudoMatchController* mc = nullptr;
    engine::Image* Player_image = nullptr;
    engine::AnimationPlayer* pulse = nullptr;  // the picture's pulse on movable tokens
    engine::Node* ring = nullptr;              // the halo shown while the token pulses
    int32_t playerno = 0;
    int32_t MovementStep = 1;
    bool movement_able = false;
    bool roundCompleted = false;
    int32_t movestepNo = 0;

    const std::string& tokenColor() const;
    // The cell at a path position of this token's colour (1..57); null outside.
    LudoBoxProperty* CellAt(int position) const;

    void ClickOnPlayer(const std::string& text);
    void StartMoveAnim();
    void SetPlayerPosition(int32_t position);
    void StarGoAnim();
    void SetPlayerRingAnimation(bool on);
    void SetPlayerTurnAnimation(bool on);

    bool IsMoving() const { return moving_; }
    bool IsWalkingBack() const { return walking_; }
    // A newer server message is about to be shown: the running move ends at once where it was
    // going (its cell, its completion, its capture); likewise the walk back after a capture.
    void FinishMoveNow();
    void FinishWalkBackNow();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    engine::Routine MoveAnimation();
    engine::Routine GoHomeAnimation();
    engine::Routine FinishLineAnimation(engine::Vec3 target);
    void CompleteMove();
    // Where the move about to run ends (the animation's own rules, without running it).
    void PlanMove();
    // Takes the token off every cell and puts it, laid out, on `cell`.
    void LandOn(LudoBoxProperty* cell);
    void Subscribe();
    void Unsubscribe();
    bool subscribed_ = false;
    bool moving_ = false;
    bool walking_ = false;
    int32_t moveEnd_ = 0;        // MovementStep when the running move is over
    bool moveEndRound_ = false;  // roundCompleted then
    int32_t walkFrom_ = 0;       // MovementStep when the running walk back started
    engine::Vec3 keptScale_{1, 1, 1};
    engine::RoutineHandle moveRoutine_, walkRoutine_;
    uint64_t ringId_ = 0, turnId_ = 0;
};

}  // namespace client
