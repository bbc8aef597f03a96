#pragma once

// The dice-less table's part of the table events: the screen its snapshot needs, the number strip
// built from the snapshot's sequence, the current value marked at each turn start, and the own
// turn's move offered with that value (there is no die to roll).
//
// Added keys of a dice-less table: "numberSequence" (array of values) in "TAD" and "RJT_GTI";
// "sequenceIndex" (index of the current value) in "TAD", "RJT_GTI" and "UTS".

#include <cstdint>
#include <optional>

#include "client/net/messages/diceless.h"
#include "client/net/messages/field.h"
#include "client/net/messages/table_join.h"
#include "engine/routine.h"

namespace client {

class LudoMatchController;
class SocketEventReceiver;

namespace table_events {

// "TAD" of a dice-less table: applied at once on "LudoPlayDiceLess", else after loading it.
void DiceLessTAD(SocketEventReceiver& receiver, const messages::TableSnapshot& snapshot);

// Without a die the values are what the player plays by: a dice-less table starts with its
// strip in sight (shown as its "Information" button shows it; its close button hides it).
void OpenNumberStrip();

// Builds the strip from "numberSequence" (unless it already holds that sequence) and marks
// "sequenceIndex" with `secondsGone` of its turn gone. Payloads without the keys change nothing;
// keys that did not read throw their reason.
void ApplyNumberSequence(const messages::Field<messages::NumberSequence>& sequence,
                         float secondsGone);

// The value of the turn at "sequenceIndex", or `fallback` when the strip does not hold it.
int32_t CurrentSequenceValue(std::optional<int32_t> index, int32_t fallback);

// Marks the current entry of a turn start (the index of "UTS"), its ring starting full.
void MarkTurnStart(std::optional<int32_t> index);

// The seat panel of `seat` shows `value` in its slot ("turnValue"); every other panel's is empty.
void ShowTurnValue(int32_t seat, int32_t value);

// Turn starts applied so far: work left for later by one turn start is dropped once the next
// has come.
void NoteTurnStart();
uint64_t TurnStartCount();

// The own dice-less turn: after a beat, once its timer runs (taps count only then), the
// movable tokens for the current value are ringed, or a forced choice is moved, as the end of
// a roll does at a table with dice. Nothing happens if another turn starts first.
void OfferDiceLessMove(LudoMatchController& mc);

// The running value's ring stops (its move was made, or the turn timed out).
void StopSequenceTimer();

}  // namespace table_events
}  // namespace client
