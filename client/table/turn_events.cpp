#include "client/table/turn_events.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/gs.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_receiver.h"
#include "client/services/sound_manager.h"
#include "client/table/diceless_events.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/players.h"
#include "client/table/table_panels.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"

namespace client::table_events {

namespace {

bool StoredOn(const char* key) {
    auto* prefs = engine::Settings::Current();
    return prefs && prefs->GetInt(key, 0) == 1;
}

// The glow around a seat's die slot that marks the own turn.
engine::Image* TurnMarker(Players& panel) {
    if (!panel.innerBg || panel.innerBg->node()->children().empty()) return nullptr;
    return panel.innerBg->node()->children().front()->GetComponent<engine::Image>();
}

// Every seated panel waits: no ring, no die to tap, no turn glow.
void QuietPanels(GameManager& gm) {
    for (Players* p : gm.ActivePlayerList) {
        if (auto* marker = TurnMarker(*p)) marker->SetEnabled(false);
        if (p->timerFill) {
            p->timerFill->SetEnabled(false);
            p->timerFill->fillAmount = 0;
        }
        if (auto* img = p->diceImage()) img->SetEnabled(false);
        if (auto* anim = p->diceAnimation()) anim->SetEnabled(false);
        if (p->Dice) p->Dice->interactable = false;
        if (LudoDice* d = p->dice()) d->myTurn = false;
    }
}

void GiveOwnTurn(GS& gs, LudoMatchController& mc, Players& panel) {
    gs.UserTurn = true;
    gs.LastTurn += 1;
    mc.gamePlaystep = GamePlay::RollDice;
    // A dice-less turn has no die to tap: its move is offered with the sequence's value.
    const bool diceLess = gs.gameType == GS::GameType::DICELESS;
    if (LudoDice* d = panel.dice(); d && !diceLess) d->myTurn = true;
    if (panel.Dice && !diceLess) {
        panel.Dice->interactable = true;
        panel.Dice->node()->position.x = 6;
    }
    if (auto* anim = panel.diceAnimation(); anim && !diceLess) anim->SetEnabled(true);
    if (auto* img = panel.diceImage(); img && !diceLess) img->SetEnabled(true);
    if (auto* marker = TurnMarker(panel)) marker->SetEnabled(true);
    if (StoredOn("SOUND")) SoundManager::Play(&SoundManager::UserTurn);
    if (StoredOn("VIBRATE")) engine::platform::Vibrate();
}

}  // namespace

namespace {

// The table screen's controllers, or a log line that the handler is skipped without them.
bool TableShows(const char* handler) {
    TableParts table = CurrentTable();
    if (table.gm && table.mc) return true;
    link::Skipped(handler);
    return false;
}

}  // namespace

bool UTS_Before() {
    return TableShows("SocketEventReceiver.UTS_Set_Data");
}

bool RC_Before() {
    return TableShows("SocketEventReceiver.RC_Set_Data");
}

bool KUK_Before() {
    return TableShows("SocketEventReceiver.KUK_SET");
}

void UTS_Set_Data(SocketEventReceiver& receiver, const messages::TurnStart& t) {
    TableParts table = CurrentTable();
    if (!table.gm || !table.mc) return;
    GS& gs = *GS::Inst;
    GameManager& gm = *table.gm;
    LudoMatchController& mc = *table.mc;
    const int32_t si = t.si;
    int32_t dice = t.diceValue;
    // A dice-less turn's value is the sequence's current one; the strip shows which.
    if (gs.gameType == GS::GameType::DICELESS) dice = CurrentSequenceValue(t.sequenceIndex, dice);
    Players* panel = gm.GetPlayerSetIndex(si);
    if (!panel) throw std::runtime_error("no seat panel for seat " + std::to_string(si));

    // A move or walk back still running belongs to the turn before: it lands first.
    mc.FinishRunningMoves();
    mc.RESET_turn();
    NoteTurnStart();
    mc.ActivePlayer = si;
    if (t.thirdSix) gs.IsThirdSix = *t.thirdSix;
    QuietPanels(gm);
    gs.TturnSeconds = t.turnSeconds;
    mc.timerstart = 0;
    mc.PlayerTurnStart(si);
    mc.WhenTimerStarted(0, si);
    if (gs.gameType != GS::GameType::DICELESS) panel->updateReloadDice();
    panel->updateDiceMainBG();
    ShowNode(gm.diceCases);
    if (gs.PlaysSeatHere(si)) {
        GiveOwnTurn(gs, mc, *panel);
    } else {
        gs.UserTurn = false;
        gs.Partner_Left = false;
        if (panel->Dice) panel->Dice->interactable = false;
        gs.LastTurn = 0;
    }
    if (gs.gameType == GS::GameType::DICELESS) {
        MarkTurnStart(t.sequenceIndex);
        ShowTurnValue(si, dice);
    }
    mc.dicenumber = dice;
    if (gs.gameType != GS::GameType::DICELESS) ShowNode(panel->diceObject);
    for (const messages::SeatState& seat : t.seats) {
        mc.updateScore(seat.si, seat.score);
        Players* p = gm.GetPlayerSetIndex(seat.si);
        if (!p) continue;
        StorePowerCounts(*p, seat.powers);
        if (seat.timeOutCount) p->turnCount = *seat.timeOutCount;
    }
    // The power buttons show what the server holds for the seat played here: the active one when
    // it is (pass-and-play has several), the own seat's otherwise, from the first turn start on.
    Players* active = gm.GetPlayerSetIndex(mc.ActivePlayer);
    Players* shown = active && gs.PlaysSeatHere(active->SeatIndex)
                         ? active
                         : gm.GetPlayerSetIndex(gs.userinfo.Player_Seat);
    if (shown) ShowPowerCounts(gm, *shown);
    std::vector<TokenSteps> board;
    for (const messages::SeatState& seat : t.seats) board.push_back({seat.si, seat.tokenPositions});
    receiver.StartRoutine(setBoardDataOnUTS(std::move(board)));
    link::CloseLoadingScreen();
    engine::log::Info("Set UTS Data --:: Dice Number --:: {}", dice);
}

engine::Routine setBoardDataOnUTS(std::vector<TokenSteps> seats) {
    // A move still running (a late "MUK") ends first; then the board follows the server.
    const uint64_t turn = TurnStartCount();
    auto moveEnded = engine::Until([] { return !GS::Inst || !GS::Inst->isMUKAnimation; });
    co_await moveEnded;
    LudoMatchController* mc = LudoMatchController::Inst;
    if (!mc) co_return;
    mc->resetBoardTokenCurrentPosition(seats);
    mc->setPositionOfPlayer();  // the cells that changed are laid out again
    // The own dice-less turn is offered on the board it is played on, once the last move has
    // ended and the board follows the server.
    GS* gs = GS::Inst;
    if (gs && gs->gameType == GS::GameType::DICELESS && turn == TurnStartCount())
        OfferDiceLessMove(*mc);
}

void RC_Set_Data(SocketEventReceiver&, const messages::RollResult& r) {
    TableParts table = CurrentTable();
    if (!table.gm || !table.mc) return;
    table.mc->dicenumber = r.diceValue;
    table.mc->ActivePlayer = r.activeSeat;
    Players* panel = table.gm->GetPlayerSetIndex(r.si);
    LudoDice* die = panel ? panel->dice() : nullptr;
    if (!die) return;
    die->ReceiveRollDice(false);
    engine::log::Info("Receive Roll Dice Event --:: seat Index --:: {}", r.si);
}

void MUK_SET_DATA(SocketEventReceiver&, const messages::MoveToken& m) {
    try {
        LudoMatchController& mc = *RequireTable().mc;
        mc.LastDiceNumber = m.diceValue;
        mc.REceiveMovePlayer(m.si, m.token + 1, m);
        mc.updateScore(m.si, m.score);
        mc.showTokenAimation(false);
    } catch (const std::exception& e) {
        engine::log::Error("MUK_SET_DATA : {}", e.what());
    }
}

void KUK_SET(SocketEventReceiver&, const messages::KillToken& k) {
    TableParts table = CurrentTable();
    if (!table.gm || !table.mc) return;
    LudoMatchController& mc = *table.mc;
    mc.killplayerid = {};
    mc.killtokenindex = {};
    table.gm->KillDataAll.clear();
    mc.movement_property = MovementProperty::Kill;
    mc.KillingToken = true;
    mc.killtokenindex.push_back(k.token + 1);
    mc.killplayerid.push_back(k.si);
    mc.updateScore(k.si, k.score);
}

}  // namespace client::table_events
