#include "client/net/turn_events.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/gs.h"
#include "client/net/diceless_events.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_receiver.h"
#include "client/net/table_event_values.h"
#include "client/net/table_panels.h"
#include "client/services/sound_manager.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/players.h"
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

// One seat entry of "tb_data", read in full before anything changes.
struct SeatState {
    int32_t si = 0;
    std::string score;
    int32_t turnCount = 0;
    bool keepTurnCount = false;  // "timeOutCount" -1
};

SeatState ReadSeatState(const Json& entry) {
    SeatState s;
    s.si = SeatValue(entry, "si");
    s.score = ServerText(entry, "score");
    for (const char* key : {"evenPower", "oddPower", "highPower", "lowPower"})
        ServerInt(entry, key);
    s.keepTurnCount = ServerText(entry, "timeOutCount") == "-1";
    if (!s.keepTurnCount) s.turnCount = ServerInt(entry, "timeOutCount");
    for (const Json& v : ArrayField(entry, "currentTokenPosition")) ServerInt(v);
    return s;
}

}  // namespace

void UTS_Set_Data(SocketEventReceiver& receiver, const Json& data) {
    // The whole message is read first: a bad field fails it (the dispatcher logs it) before the
    // running turn is touched.
    link::CloseLoadingScreen();
    TableParts table = CurrentTable();
    if (!table.gm || !table.mc) {
        link::Skipped("SocketEventReceiver.UTS_Set_Data");
        return;
    }
    GS& gs = *GS::Inst;
    GameManager& gm = *table.gm;
    LudoMatchController& mc = *table.mc;
    const int32_t si = SeatValue(data, "si");
    const bool hasThirdSix = HasServerField(data, "IsTtsix");
    const bool thirdSix = hasThirdSix && ServerFlag(data, "IsTtsix");
    const int32_t tt = TurnSecondsValue(data, "tt");
    int32_t dice = DiceValue(data, "diceValue", true);
    // A dice-less turn's value is the sequence's current one; the strip shows which.
    if (gs.gameType == GS::GameType::DICELESS) dice = CurrentSequenceValue(data, dice);
    std::vector<SeatState> seats;
    for (const Json& entry : ArrayField(data, "tb_data"))
        if (IsSeatEntry(entry)) seats.push_back(ReadSeatState(entry));
    Players* panel = gm.GetPlayerSetIndex(si);
    if (!panel) throw std::runtime_error("no seat panel for seat " + std::to_string(si));
    if (HasServerField(data, "sequenceIndex")) ServerInt(data, "sequenceIndex");

    // A move or walk back still running belongs to the turn before: it lands first.
    mc.FinishRunningMoves();
    mc.RESET_turn();
    NoteTurnStart();
    mc.ActivePlayer = si;
    if (hasThirdSix) gs.IsThirdSix = thirdSix;
    QuietPanels(gm);
    gs.TturnSeconds = tt;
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
        MarkTurnStart(data);
        ShowTurnValue(si, dice);
    }
    mc.dicenumber = dice;
    if (gs.gameType != GS::GameType::DICELESS) ShowNode(panel->diceObject);
    size_t k = 0;
    for (const Json& entry : ArrayField(data, "tb_data")) {
        if (!IsSeatEntry(entry)) continue;
        const SeatState& seat = seats[k++];
        mc.updateScore(seat.si, seat.score);
        Players* p = gm.GetPlayerSetIndex(seat.si);
        if (!p) continue;
        StorePowerCounts(*p, entry);
        if (!seat.keepTurnCount) p->turnCount = seat.turnCount;
    }
    // The power buttons show what the server holds for the seat played here: the active one when
    // it is (pass-and-play has several), the own seat's otherwise, from the first turn start on.
    Players* active = gm.GetPlayerSetIndex(mc.ActivePlayer);
    Players* shown = active && gs.PlaysSeatHere(active->SeatIndex)
                         ? active
                         : gm.GetPlayerSetIndex(gs.userinfo.Player_Seat);
    if (shown) ShowPowerCounts(gm, *shown);
    receiver.StartRoutine(setBoardDataOnUTS(data));
    link::CloseLoadingScreen();
    engine::log::Info("Set UTS Data --:: Dice Number --:: {}", dice);
}

engine::Routine setBoardDataOnUTS(Json data) {
    // A move still running (a late "MUK") ends first; then the board follows the server.
    const uint64_t turn = TurnStartCount();
    auto moveEnded = engine::Until([] { return !GS::Inst || !GS::Inst->isMUKAnimation; });
    co_await moveEnded;
    LudoMatchController* mc = LudoMatchController::Inst;
    if (!mc) co_return;
    try {
        mc->resetBoardTokenCurrentPosition(ArrayField(data, "tb_data"));
        mc->setPositionOfPlayer();  // the cells that changed are laid out again
    } catch (const std::exception& e) {
        engine::log::Error("setBoardDataOnUTS : {}", e.what());
    }
    // The own dice-less turn is offered on the board it is played on, once the last move has
    // ended and the board follows the server.
    GS* gs = GS::Inst;
    if (gs && gs->gameType == GS::GameType::DICELESS && turn == TurnStartCount())
        OfferDiceLessMove(*mc);
}

void RC_Set_Data(SocketEventReceiver&, const Json& data) {
    TableParts table = CurrentTable();
    if (!table.gm || !table.mc) {
        link::Skipped("SocketEventReceiver.RC_Set_Data");
        return;
    }
    try {
        table.mc->dicenumber = DiceValue(data, "diceValue");
        table.mc->ActivePlayer = SeatValue(data, "ak_si");
        const int32_t si = SeatValue(data, "si");
        Players* panel = table.gm->GetPlayerSetIndex(si);
        LudoDice* die = panel ? panel->dice() : nullptr;
        if (!die) return;
        die->ReceiveRollDice(false);
        engine::log::Info("Receive Roll Dice Event --:: seat Index --:: {}", si);
    } catch (const std::exception&) {
        // A roll result that does not read stops without a log entry.
    }
}

void MUK_SET_DATA(SocketEventReceiver&, const Json& data) {
    try {
        LudoMatchController& mc = *RequireTable().mc;
        mc.LastDiceNumber = DiceValue(data, "diceValue");
        const int32_t si = SeatValue(data, "si");
        const int32_t kukari = TokenIndexValue(data, "kukari");
        mc.REceiveMovePlayer(si, kukari + 1, data);
        mc.updateScore(si, ServerText(data, "score"));
        mc.showTokenAimation(false);
    } catch (const std::exception& e) {
        engine::log::Error("MUK_SET_DATA : {}", e.what());
    }
}

void KUK_SET(SocketEventReceiver&, const Json& data) {
    TableParts table = CurrentTable();
    if (!table.gm || !table.mc) {
        link::Skipped("SocketEventReceiver.KUK_SET");
        return;
    }
    try {
        // Read in full before the capture state changes: a bad capture leaves none behind.
        const int32_t kukari = TokenIndexValue(data, "kukari");
        const int32_t si = SeatValue(data, "si");
        const std::string score = ServerText(data, "score");
        LudoMatchController& mc = *table.mc;
        mc.killplayerid = {};
        mc.killtokenindex = {};
        table.gm->KillDataAll = Json::array();
        mc.movement_property = MovementProperty::Kill;
        mc.KillingToken = true;
        mc.killtokenindex.push_back(kukari + 1);
        mc.killplayerid.push_back(si);
        mc.updateScore(si, score);
    } catch (const std::exception&) {
        // A capture that does not read stops without a log entry.
    }
}

}  // namespace client::table_events
