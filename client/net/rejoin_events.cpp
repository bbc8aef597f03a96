#include "client/net/rejoin_events.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "client/core/gs.h"
#include "client/net/diceless_events.h"
#include "client/net/other_areas.h"
#include "client/net/prize_tooltips.h"
#include "client/net/socket_event_receiver.h"
#include "client/net/table_event_values.h"
#include "client/net/table_join_events.h"
#include "client/net/table_panels.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_gs.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "client/table/players.h"
#include "engine/log.h"
#include "engine/node.h"

namespace client::table_events {

namespace {

enum class Road { Full, FromPlay };

// Moves and walk backs still running land at once: the snapshot then starts from a settled board.
void FinishRunningMoves(GS& gs) {
    if (LudoMatchController* mc = LudoMatchController::Inst) mc->FinishRunningMoves();
    gs.moveMentAnim = {};
}

// Reads every value the rejoin uses, so that a bad snapshot is refused before it changes
// anything (the signed-in user's id and seat among them).
void CheckSnapshot(const Json& data, Road road, int32_t ownSeat) {
    const std::string tableStatus = ServerText(data, "tableStatus");
    ServerText(data, "gameType");
    ServerText(data, "_id");
    if (road == Road::Full) {
        ServerInt(data, "maxSeat");
        ownSeat = SeatValue(data, "si");
        RequireOwnSnapshot(data);
        ServerInt(data, "entryFee");
        ServerText(data, "winScore");
        for (const char* key : {"link", "code"})
            if (HasServerField(data, key)) ServerText(data, key);
    } else {
        PrizeTotal(data);
    }
    if (HasServerField(data, "turn")) {
        const int32_t turn = ServerInt(data, "turn");
        if (turn < -1 || turn >= kSeats)
            throw ServerValueError(fmt::format("\"turn\" {} is outside -1..{}", turn, kSeats - 1));
    }
    if (HasServerField(data, "uldv")) DiceValue(data, "uldv", true);
    TurnSecondsValue(data, "tt");
    ServerInt(data, "Timer");
    for (const Json& leaver : ArrayField(data, "leave_players")) SeatValue(leaver, "si");
    for (const Json& entry : ArrayField(data, "players")) {
        if (!IsSeatEntry(entry)) continue;
        const int32_t si = SeatValue(entry, "si");
        ServerText(entry, "score");
        const Json& ui = ServerField(entry, "ui");
        ServerText(ui, "un");
        ServerText(ui, "pp");
        if (ServerText(entry, "timeOutCount") != "-1") ServerInt(entry, "timeOutCount");
        if (!tableStatus.empty())
            for (const Json& v : ArrayField(entry, "currentTokenPosition")) ServerInt(v);
        if (si == ownSeat) {
            for (const char* key : {"evenPower", "oddPower", "highPower", "lowPower"})
                ServerInt(entry, key);
            ServerText(entry, "playerStatus");
        }
    }
}

// Every token of the table goes: out of its cells, its home's list and the table's list.
void DestroyAllTokens(GameManager& gm) {
    std::vector<LudoPlayer*> tokens = gm.ALLKUKARIS;
    for (LudoPlayer* t : tokens) {
        LudoMatchController::OnRemove_Player(t);
        if (t->playerHome) std::erase(t->playerHome->All_player, t);
        t->node()->Destroy();
    }
    gm.ALLKUKARIS = {};
}

void ReadTurnAndDice(LudoMatchController& mc, const Json& data) {
    if (HasServerField(data, "turn")) {
        const int32_t turn = ServerInt(data, "turn");
        if (turn < -1 || turn >= kSeats)
            throw ServerValueError(fmt::format("\"turn\" {} is outside -1..{}", turn, kSeats - 1));
        mc.ActivePlayer = turn;
    }
    if (HasServerField(data, "uldv")) mc.dicenumber = DiceValue(data, "uldv", true);
}

// The turn's length and what of it is gone; the seats that have left.
void ReadTimerAndLeavers(GS& gs, LudoMatchController& mc, const Json& data, int32_t& timer) {
    const int32_t tt = ServerInt(data, "tt");
    timer = ServerInt(data, "Timer");
    if (LudoGS::Inst) LudoGS::Inst->totalSecond = static_cast<float>(tt);
    gs.TturnSeconds = tt;
    // "Timer" is the server's: the difference is taken in 64 bits and kept within the turn.
    const int64_t gone = std::clamp<int64_t>(int64_t{tt} - timer, 0, tt);
    mc.timerstart = static_cast<float>(gone);
    for (const Json& leaver : ArrayField(data, "leave_players"))
        mc.RemovePlayerWhenDisconnect(SeatValue(leaver, "si"));
}

// Restarts the running turn's timer and die (only while a turn runs with time left).
void RestartTurn(GS& gs, GameManager& gm, LudoMatchController& mc, Road road,
                 const std::string& tableStatus, int32_t timer) {
    const int32_t ap = mc.ActivePlayer;
    if (tableStatus.empty() || ap == -1 || timer <= 1) return;
    const bool diceLess = gs.gameType == GS::GameType::DICELESS;
    mc.PlayerTurnStart(ap);
    mc.WhenTimerStarted(mc.timerstart, ap);
    Players* panel = gm.GetPlayerSetIndex(ap);
    if (!panel) throw std::runtime_error("no seat panel for seat " + std::to_string(ap));
    if (!diceLess) panel->updateReloadDice();
    panel->updateDiceMainBG();
    LudoDice* die = panel->dice();
    // The on-screen rejoin leaves the dice-less table's die alone in both cases.
    const bool touchDie = !(road == Road::FromPlay && diceLess);
    if (gs.PlaysSeatHere(ap)) {
        gs.UserTurn = true;
        mc.gamePlaystep = GamePlay::RollDice;
        if (!diceLess) {
            if (die) die->myTurn = true;
            if (panel->Dice) panel->Dice->interactable = true;
            if (auto* img = panel->diceImage()) img->SetEnabled(true);
            if (auto* anim = panel->diceAnimation()) anim->SetEnabled(true);
        }
    } else {
        gs.UserTurn = false;
        gs.Partner_Left = false;
        if (touchDie) {
            if (die) die->myTurn = true;
            if (panel->Dice) panel->Dice->interactable = false;
        }
    }
}

// A seat that has rolled and not moved yet gets its move back without a new roll.
void RestoreRolledDie(GameManager& gm, Players& panel) {
    LudoDice* die = panel.dice();
    if (!die) return;
    die->SEtFinalDicecount();
    die->setMovementPRopertyWhenREconnection();
    if (auto* anim = panel.diceAnimation()) anim->SetEnabled(false);
    HideNode(gm.diceCases);
}

// The own seat's power counts (and its rolled state) go onto the active seat's panel when that
// seat is the own one (another seat's entry holds that seat's counts, not the player's); the
// on-screen rejoin also refreshes every seat's score and count.
void ApplySeatEntries(GS& gs, GameManager& gm, LudoMatchController& mc, Road road,
                      const Json& players) {
    const bool ownTurn = gs.PlaysSeatHere(mc.ActivePlayer);
    Players* active = gm.GetPlayerSetIndex(mc.ActivePlayer);
    for (const Json& entry : players) {
        if (!IsSeatEntry(entry)) continue;
        const int32_t si = SeatValue(entry, "si");
        if (ownTurn && active && si == gs.userinfo.Player_Seat) {
            StorePowerCounts(*active, entry);
            const bool rolled = ServerText(entry, "playerStatus") == "RD";
            // A dice-less table has no die to restore: its move is offered with the value.
            const bool applyRolled = gs.gameType != GS::GameType::DICELESS;
            if (rolled && applyRolled) RestoreRolledDie(gm, *active);
        }
        if (road == Road::FromPlay) {
            mc.updateScore(si, ServerText(entry, "score"));
            Players* p = gm.GetPlayerSetIndex(si);
            if (p && ServerText(entry, "timeOutCount") != "-1")
                p->turnCount = ServerInt(entry, "timeOutCount");
        }
    }
}

void FinishRestore(GS& gs, GameManager& gm, LudoMatchController& mc) {
    if (Players* own = gm.GetPlayerSetIndex(gs.userinfo.Player_Seat)) ShowPowerCounts(gm, *own);
    mc.setPositionOfPlayer();
    gs.isCanRejoin = false;
}

// A dice-less table gets its strip back, marked at the running turn's value with the time gone,
// and the own running turn its move.
void RestoreDiceLess(GS& gs, LudoMatchController& mc, const Json& data,
                     const std::string& tableStatus, int32_t timer) {
    if (gs.gameType != GS::GameType::DICELESS) return;
    ApplyNumberSequence(data, mc.timerstart);
    const bool turnRuns = !tableStatus.empty() && mc.ActivePlayer != -1 && timer > 1;
    if (!turnRuns) return;
    mc.dicenumber = CurrentSequenceValue(data, mc.dicenumber);
    ShowTurnValue(mc.ActivePlayer, mc.dicenumber);
    if (mc.ActivePlayer == gs.userinfo.Player_Seat) OfferDiceLessMove(mc);
}

// However a rejoin ends (restored, without the own seat, or failed), the turn events it held back
// flow again: a flag left set would drop every later turn start, roll and move.
void EndRejoin() {
    if (!GS::Inst) return;
    GS::Inst->isCanRejoin = false;
    GS::Inst->isAppPause = false;
}

void FullRejoin(SocketEventReceiver& receiver, const Json& data) {
    GS& gs = *GS::Inst;
    CheckSnapshot(data, Road::Full, -1);
    FinishRunningMoves(gs);
    const std::string tableStatus = ServerText(data, "tableStatus");
    if (!tableStatus.empty())
        if (GameManager* gm = GameManager::Inst) DestroyAllTokens(*gm);
    gs.MaxPlayer = ServerInt(data, "maxSeat");
    gs.userinfo.Player_Seat = SeatValue(data, "si");
    gs.bootData.bootValue = ServerInt(data, "entryFee");
    gs.gameinfo.tabelId = ServerText(data, "_id");
    if (HasServerField(data, "link")) gs.playWithFriendShareInviteLink = ServerText(data, "link");
    if (HasServerField(data, "code")) gs.inviteRoomCode = ServerText(data, "code");
    gs.userinfo.Current_Table_ID = gs.gameinfo.tabelId;
    TAD_DATA_SET(receiver, data);
    if (!tableStatus.empty()) {
        receiver.playerTADData = data;
        if (gs.gameType == GS::GameType::PLAYWITHFRIENDS) setAllPlayerIndex(receiver);
    }
    TableParts table = RequireTable();
    GameManager& gm = *table.gm;
    LudoMatchController& mc = *table.mc;
    const Json& players = ArrayField(data, "players");
    const bool seated = mc.checkPlayerInListOrNot(players);
    if (!seated) {
        mc.RESET_turn();
    } else {
        ReadTurnAndDice(mc, data);
        if (!tableStatus.empty()) mc.SetBoardDataWhenTimeStart(players);
        int32_t timer = 0;
        ReadTimerAndLeavers(gs, mc, data, timer);
        RestartTurn(gs, gm, mc, Road::Full, tableStatus, timer);
        ShowNode(gm.diceCases);
        ApplySeatEntries(gs, gm, mc, Road::Full, players);
        FinishRestore(gs, gm, mc);
        RestoreDiceLess(gs, mc, data, tableStatus, timer);
        if (gs.gameType == GS::GameType::DICELESS) OpenNumberStrip();
    }
    ShowPrizeTooltips(data);
    if (seated)
        engine::log::Info("Reconnect all data set when kill game and rejoin --:: {}", data.dump());
    else
        engine::log::Info(
            "Rejoin: the own seat {} is not among the table's players; only the "
            "turn was reset",
            gs.userinfo.Player_Seat);
    link::CloseLoadingScreen();
}

void RejoinOnScreen(const Json& data) {
    GS& gs = *GS::Inst;
    TableParts table = RequireTable();
    CheckSnapshot(data, Road::FromPlay, gs.userinfo.Player_Seat);
    FinishRunningMoves(gs);
    GameManager& gm = *table.gm;
    LudoMatchController& mc = *table.mc;
    const std::string tableStatus = ServerText(data, "tableStatus");
    const Json& players = ArrayField(data, "players");
    if (!mc.checkPlayerInListOrNot(players)) {
        mc.RESET_turn();
        link::CloseLoadingScreen();
        return;
    }
    ReadTurnAndDice(mc, data);
    if (!tableStatus.empty()) mc.SetBoardDataWhenTimeStart(players);
    gs.userinfo.totalPrizeAmount = PrizeTotal(data);
    if (gm.entryFeeText) gm.entryFeeText->text = PrizeText(gs.userinfo.totalPrizeAmount);
    const std::string type = ServerText(data, "gameType");
    gs.gameType = type == "private"    ? GS::GameType::PLAYWITHFRIENDS
                  : type == "diceLess" ? GS::GameType::DICELESS
                                       : GS::GameType::ONLINE;
    int32_t timer = 0;
    ReadTimerAndLeavers(gs, mc, data, timer);
    mc.movement_property = MovementProperty::Simple;
    mc.gamePlaystep = GamePlay::None;
    RestartTurn(gs, gm, mc, Road::FromPlay, tableStatus, timer);
    ShowNode(gm.diceCases);
    ApplySeatEntries(gs, gm, mc, Road::FromPlay, players);
    FinishRestore(gs, gm, mc);
    RestoreDiceLess(gs, mc, data, tableStatus, timer);
    ShowPrizeTooltips(data);
    engine::log::Info("Reconnect data when game come from pause --:: {}", data.dump());
    link::CloseLoadingScreen();
}

}  // namespace

double PrizeTotal(const Json& data) {
    double sum = 0;
    for (const char* key : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"}) {
        const Json& w = ServerField(data, key);
        sum += ServerDouble(w, "bonus") + ServerDouble(w, "winning");
    }
    return std::round(sum * 100.0) / 100.0;
}

std::string PrizeText(double total) {
    return fmt::format("{}", total);
}

engine::Routine RJT_GTI_SET(SocketEventReceiver& receiver, Json data) {
    co_await engine::Seconds(1);
    try {
        FullRejoin(receiver, data);
    } catch (const std::exception& e) {
        engine::log::Error("RJT_GTI_SET : {}", e.what());
    }
    EndRejoin();
    receiver.ReplayHeldTurnEvents();
}

engine::Routine setReconnect_RJTGTI_WhenReconnectFromPlaying(SocketEventReceiver& receiver,
                                                             Json data) {
    try {
        RejoinOnScreen(data);
    } catch (const std::exception& e) {
        engine::log::Error("setReconnect_RJTGTI_WhenReconnectFromPlaying : {}", e.what());
    }
    if (GS::Inst) GS::Inst->isCanRejoin = false;
    co_await engine::NextFrame();
    if (GS::Inst) GS::Inst->isAppPause = false;
    receiver.ReplayHeldTurnEvents();
}

}  // namespace client::table_events
