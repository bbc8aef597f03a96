/*
 * Plays a table whose values come from a known sequence instead of a die. The snapshot is applied
 * on its own screen, loaded first if need be, and fills the number strip; each turn then marks an
 * entry there and reads its value from it. The player's own move is offered by a delayed routine
 * that compares turnStarts with the count it was given, so NoteTurnStart has to run before
 * OfferDiceLessMove in the same turn, or the offer counts as outdated.
 */
#include "client/table/diceless_events.h"

#include <fmt/format.h>

#include "client/core/gs.h"
#include "client/core/number_text.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_receiver.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/number_cell_controller.h"
#include "client/table/players.h"
#include "client/table/table_join_events.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace client::table_events {

namespace {

constexpr const char* kScreen = "LudoPlayDiceLess";

void ApplyTAD(SocketEventReceiver& receiver, const messages::TableSnapshot& snapshot) {
    link::OpenLoadingScreen("Please wait..");
    TAD_DATA_SET(receiver, snapshot);
    // Only the strip is guarded: a sequence that throws is logged and the strip is not opened, but
    // the table data set above stays applied.
    try {
        ApplyNumberSequence(snapshot.sequence, 0);
        OpenNumberStrip();
    } catch (const std::exception& e) {
        engine::log::Error("DiceLessTAD : {}", e.what());
    }
}

// The snapshot is taken by value because the routine goes on after the caller's reference may be
// gone. The receiver stays a reference and has to outlive the routine.
engine::Routine LoadThenApply(SocketEventReceiver& receiver, messages::TableSnapshot snapshot) {
    co_await receiver.loadScene(kScreen);
    // The screen is built at the end of the frame that asked for it.
    co_await engine::Until([] {
        engine::World* w = engine::World::Current();
        // A missing world also ends the wait, so the routine cannot hang on a screen that will
        // never come.
        return !w || w->screenName() == kScreen;
    });
    co_await engine::NextFrame();
    ApplyTAD(receiver, snapshot);
}

// A value of the strip as a die's face, or why it is not one.
int32_t FaceOf(const std::string& text) {
    int32_t v = 0;
    try {
        v = ParseInt32(text);
    } catch (const ServerValueError& e) {
        // Rethrown as the same type with the key's name in front, so handlers still match and the
        // message says which value was bad.
        throw ServerValueError(std::string("key \"v\": ") + e.what());
    }
    if (v < 1 || v > 6) throw ServerValueError(fmt::format("\"v\" {} is outside 1..6", v));
    return v;
}

}  // namespace

void DiceLessTAD(SocketEventReceiver& receiver, const messages::TableSnapshot& snapshot) {
    if (engine::World* w = engine::World::Current(); w && w->screenName() == kScreen) {
        ApplyTAD(receiver, snapshot);
        return;
    }
    receiver.StartRoutine(LoadThenApply(receiver, snapshot));
}

void ShowTurnValue(int32_t seat, int32_t value) {
    GameManager* gm = GameManager::Inst;
    if (!gm) return;
    // Panels are matched by SeatIndex and not by list position, since
    // GameManager::SetPlayerSeatIndex rotates the seats over the panels.
    for (Players* p : gm->player_list) {
        engine::Node* slot = p->innerBg ? p->innerBg->node()->Find("turnValue") : nullptr;
        auto* text = slot ? slot->GetComponent<engine::Text>() : nullptr;
        if (text) text->text = p->SeatIndex == seat ? std::to_string(value) : "";
    }
}

void OpenNumberStrip() {
    GameManager* gm = GameManager::Inst;
    engine::Node* panel = gm ? gm->numberSequencePanel : nullptr;
    // A strip that is already open is left alone, so its content position is not reset under the
    // player.
    if (!panel || panel->scale.x != 0) return;
    if (NumberCellController::Inst) NumberCellController::Inst->resetContentPosition();
    panel->scale = {1, 1, 1};
}

void ApplyNumberSequence(const messages::Field<messages::NumberSequence>& sequence,
                         float secondsGone) {
    NumberCellController* strip = NumberCellController::Inst;
    if (!strip) return;
    const messages::NumberSequence& seq = *sequence;
    // The cells are rebuilt only when the values differ, and before the index is marked, because
    // the index points into them.
    if (seq.values && strip->numberList != *seq.values) strip->generateCell_Data(*seq.values);
    if (seq.index) {
        strip->setTimerAndDisableObjectForNumberSequence(*seq.index, secondsGone);
        strip->showEntry(*seq.index);
    }
}

int32_t CurrentSequenceValue(std::optional<int32_t> sequenceIndex, int32_t fallback) {
    NumberCellController* strip = NumberCellController::Inst;
    if (!strip || !sequenceIndex) return fallback;
    const int32_t index = *sequenceIndex;
    // For a strip of 20 values, 0 to 19 are read, while -1 and 20 give the fallback. An entry that
    // is held but is no face from 1 to 6 throws instead of falling back.
    if (index < 0 || static_cast<size_t>(index) >= strip->numberList.size()) return fallback;
    return FaceOf(strip->numberList[static_cast<size_t>(index)]);
}

void MarkTurnStart(std::optional<int32_t> index) {
    NumberCellController* strip = NumberCellController::Inst;
    if (!strip || !index) return;
    strip->setTimerAndDisableObjectForNumberSequence(*index, 0);
    strip->showEntry(*index);
}

namespace {

// Only ever counts up. A waiting offer holds the number of its own turn and is dropped once the
// two differ.
uint64_t turnStarts = 0;

bool OwnTurnWaiting(const LudoMatchController& mc) {
    const GS* gs = GS::Inst;
    return gs && gs->UserTurn && mc.ActivePlayer == gs->userinfo.Player_Seat &&
           mc.gamePlaystep == GamePlay::RollDice;
}

// A beat before the move is offered, about as long as a roll takes at a table with dice: the
// player sees whose turn it is and its value before a forced move goes by itself.
constexpr double kOfferDelay = 0.8;

engine::Routine OfferWhenTimed(LudoMatchController& mc, uint64_t turn) {
    co_await engine::Seconds(kOfferDelay);
    // The wait also ends when the turn changes or GS is gone; the test below then stops the
    // routine without offering anything.
    co_await engine::Until(
        [turn] { return turn != turnStarts || !GS::Inst || GS::Inst->runningSecond > 0.015f; });
    if (turn != turnStarts || !OwnTurnWaiting(mc)) co_return;
    // Moving the step on makes OwnTurnWaiting false, so a second offer still waiting for this same
    // turn ends without effect.
    mc.gamePlaystep = GamePlay::PlayerMovement;
    mc.ActivePlayerMovement();
}

}  // namespace

void NoteTurnStart() {
    ++turnStarts;
}

uint64_t TurnStartCount() {
    return turnStarts;
}

void OfferDiceLessMove(LudoMatchController& mc) {
    // The count is copied now: an offer started at 7 that wakes to find 8 belongs to a past turn.
    if (OwnTurnWaiting(mc)) mc.StartRoutine(OfferWhenTimed(mc, turnStarts));
}

void StopSequenceTimer() {
    if (NumberCellController::Inst) NumberCellController::Inst->stopAllNumberTimer();
}

}  // namespace client::table_events
