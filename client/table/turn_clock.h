#pragma once

// What the ring of a seat played here shows while its turn runs: the seconds left as digits,
// amber in the last 10 s and red in the last 5 s, and a tick in each of the last 3 s while the
// turn still waits on the player. Other seats' rings are left plain.

#include <cstdint>

#include "engine/widgets.h"

namespace client {

class Players;

enum class TurnUrgency { Calm, Soon, Last };

// The whole seconds left of a ring at `fill` (0..1) of a turn of `turnSeconds`, rounded up: the
// digits reach 0 when the ring is empty.
int SecondsShown(float fill, int32_t turnSeconds);
TurnUrgency UrgencyOf(int secondsShown);
// The ring's colour at that urgency; `calm` is the seat's own.
engine::Color RingColour(TurnUrgency urgency, engine::Color calm);

class TurnClock {
  public:
    // `own`: the seat is played on this device; only then do the digits, colours and ticks show.
    TurnClock(Players& panel, bool own);
    // Follows the ring at `fill`; `waiting`: the player still has a roll or a move to make.
    // The digits change only when the whole second does.
    void Show(float fill, int32_t turnSeconds, bool waiting);

    // The plain ring, the digits hidden: how every panel starts a turn.
    static void Clear(Players& panel);

  private:
    Players& panel_;
    bool own_;
    int shown_ = -1;
};

}  // namespace client
