/*
 * Shows one number of the strip and counts its turn down on a ring. The countdown is a routine
 * that redraws the ring once a frame, and the cancelTimer handle lets a later start or stop end
 * it.
 */
#include "client/table/number_cell.h"

#include "client/core/gs.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

void NumberCell::Awake() {
    if (engine::Node* n = node()->Find("diceNumber")) diceNumber = n->GetComponent<engine::Text>();
    if (engine::Node* n = node()->Find("timer")) timer = n->GetComponent<engine::Image>();
}

void NumberCell::setDiceNumber(const std::string& number) {
    if (diceNumber) diceNumber->text = number;
}

void NumberCell::disableObject() {
    if (auto* img = node()->GetComponent<engine::Image>()) img->color = {255, 255, 255, 100};
}

void NumberCell::startTimer(float sec) {
    // Without this stop, an earlier routine would go on writing fillAmount beside the new one.
    cancelTimer.Stop();
    cancelTimer = StartRoutine(TimerRoutine(sec));
}

void NumberCell::stopTimer() {
    cancelTimer.Stop();
    cancelTimer = {};
    if (timer) timer->SetEnabled(false);
}

engine::Routine NumberCell::TimerRoutine(float sec) {
    if (timer) {
        timer->radialFill = true;
        timer->fillAmount = 1;
        timer->SetEnabled(true);
    }
    // The argument is the time already used, not the time left: with a turn of 10 seconds and sec
    // 4, a first frame of 0.02 gives t = 4.02 and a fill of about 0.6.
    float t = sec;
    // The turn length is read again each frame, so a change to it takes effect during the
    // countdown.
    while (GS::Inst && t <= static_cast<float>(GS::Inst->TturnSeconds)) {
        float total = static_cast<float>(GS::Inst->TturnSeconds);
        t += static_cast<float>(world().clock().deltaTime);
        // A turn length of 0 or less has no time to show: the ring is empty.
        float fill = total > 0 ? 1.0f - t / total : 0.0f;
        if (timer) timer->fillAmount = engine::Clamp01(fill);
        co_await engine::NextFrame();
    }
}

}  // namespace client
