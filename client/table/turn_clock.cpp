/*
 * Turns a ring's fill into whole seconds, the seconds into an urgency, and the urgency into the
 * colours of digits and ring. The clock remembers the last second drawn, so repeated calls within
 * one second change nothing and sound nothing.
 */
#include "client/table/turn_clock.h"

#include <cmath>
#include <string>

#include "client/services/sound_manager.h"
#include "client/table/players.h"
#include "engine/node.h"

namespace client {

namespace {

constexpr int kSoonSeconds = 10;
constexpr int kLastSeconds = 5;
constexpr int kTickSeconds = 3;
// Two digits fit the face: a longer turn (an untimed one of the device's own games lasts an
// hour) shows its digits from 99 s on.
constexpr int kMostShown = 99;

const engine::Color kAmber = engine::Color::Hex("#ffb300");
const engine::Color kRed = engine::Color::Hex("#ff1744");

}  // namespace

int SecondsShown(float fill, int32_t turnSeconds) {
    // Written as a negation so that a NaN fill also gives 0.
    if (turnSeconds <= 0 || !(fill > 0)) return 0;
    // The tolerance keeps a whole second whole under the ring's float arithmetic.
    const double left = static_cast<double>(fill) * turnSeconds;
    // A fill of 0.5 on 15 s leaves 7.5 and shows 8; 0.2f on 15 s gives slightly over 3 and would
    // show 4 without the tolerance.
    return static_cast<int>(std::ceil(left - 1e-4));
}

TurnUrgency UrgencyOf(int secondsShown) {
    // The smaller limit must be tested first: 5 is Last, 6 to 10 Soon, 11 Calm.
    if (secondsShown <= kLastSeconds) return TurnUrgency::Last;
    if (secondsShown <= kSoonSeconds) return TurnUrgency::Soon;
    return TurnUrgency::Calm;
}

engine::Color RingColour(TurnUrgency urgency, engine::Color calm) {
    switch (urgency) {
        case TurnUrgency::Soon:
            return kAmber;
        case TurnUrgency::Last:
            return kRed;
        case TurnUrgency::Calm:
            break;
    }
    return calm;
}

TurnClock::TurnClock(Players& panel, bool own) : panel_(panel), own_(own) {
    Clear(panel_);
}

void TurnClock::Show(float fill, int32_t turnSeconds, bool waiting) {
    if (!own_) return;
    const int seconds = SecondsShown(fill, turnSeconds);
    // The initial -1 is never a computed value, so the first call always draws.
    if (seconds == shown_) return;
    shown_ = seconds;
    const bool fits = seconds <= kMostShown;
    const TurnUrgency urgency = UrgencyOf(seconds);
    if (panel_.timerFace) panel_.timerFace->scale = fits ? engine::Vec3{1, 1, 1} : engine::Vec3{};
    if (panel_.timerText) {
        panel_.timerText->text = std::to_string(seconds);
        panel_.timerText->color = RingColour(urgency, engine::Color::White());
    }
    if (panel_.timerFill) panel_.timerFill->color = RingColour(urgency, panel_.ringColour);
    if (waiting && seconds >= 1 && seconds <= kTickSeconds)
        SoundManager::Play(&SoundManager::TimerTick);
}

// Leaves a clock's remembered second untouched; a fresh clock is what guarantees a redraw.
void TurnClock::Clear(Players& panel) {
    if (panel.timerFace) panel.timerFace->scale = {0, 0, 0};
    if (panel.timerText) panel.timerText->text.clear();
    if (panel.timerFill) panel.timerFill->color = panel.ringColour;
}

}  // namespace client
