#include "client/table/rejoin_events.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "client/core/gs.h"
#include "client/net/other_areas.h"
#include "client/net/own_user.h"
#include "client/net/socket_event_receiver.h"
#include "client/table/diceless_events.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_gs.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "client/table/players.h"
#include "client/table/prize_tooltips.h"
#include "client/table/table_join_events.h"
#include "client/table/table_panels.h"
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

// What the rejoin uses is read at the door; a snapshot that does not read, or that is for
// another user, is refused here before it changes anything. The on-screen rejoin needs the
// counts and state of the seat this client holds now.
const messages::RejoinState& CheckSnapshot(const messages::RejoinSnapshot& snapshot, Road road,
                                           int32_t ownSeat) {
    const messages::RejoinState& s = *snapshot.state;
    if (road == Road::Full) RequireOwnUser(snapshot.uid);
    if (road == Road::FromPlay)
        for (const messages::RejoinPlayer& p : s.players)
            if (p.player.si == ownSeat) {
                p.powers.get();
                p.playerStatus.get();
            }
    return s;
}

// The seats of the snapshot with their tokens' steps.
std::vector<TokenSteps> Board(const messages::RejoinState& s) {
    std::vector<TokenSteps> board;
    for (const messages::RejoinPlayer& p : s.players)
        board.push_back({p.player.si, p.tokenPositions});
    return board;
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

void ReadTurnAndDice(LudoMatchController& mc, const messages::RejoinState& s) {
    if (s.turn) mc.ActivePlayer = *s.turn;
    if (s.lastDice) mc.dicenumber = *s.lastDice;
}

// The turn's length and what of it is gone; the seats that have left.
void ReadTimerAndLeavers(GS& gs, LudoMatchController& mc, const messages::RejoinState& s) {
    const int32_t tt = s.turnSeconds;
    if (LudoGS::Inst) LudoGS::Inst->totalSecond = static_cast<float>(tt);
    gs.TturnSeconds = tt;
    // "Timer" is the server's: the difference is taken in 64 bits and kept within the turn.
    const int64_t gone = std::clamp<int64_t>(int64_t{tt} - s.timer, 0, tt);
    mc.timerstart = static_cast<float>(gone);
    for (int32_t leaver : s.leavers) mc.RemovePlayerWhenDisconnect(leaver);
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
                      const std::vector<messages::RejoinPlayer>& players) {
    const bool ownTurn = gs.PlaysSeatHere(mc.ActivePlayer);
    Players* active = gm.GetPlayerSetIndex(mc.ActivePlayer);
    for (const messages::RejoinPlayer& entry : players) {
        const int32_t si = entry.player.si;
        if (ownTurn && active && si == gs.userinfo.Player_Seat) {
            StorePowerCounts(*active, *entry.powers);
            const bool rolled = *entry.playerStatus == "RD";
            // A dice-less table has no die to restore: its move is offered with the value.
            const bool applyRolled = gs.gameType != GS::GameType::DICELESS;
            if (rolled && applyRolled) RestoreRolledDie(gm, *active);
        }
        if (road == Road::FromPlay) {
            mc.updateScore(si, entry.player.score);
            Players* p = gm.GetPlayerSetIndex(si);
            if (p && entry.player.timeOutCount) p->turnCount = *entry.player.timeOutCount;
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
void RestoreDiceLess(GS& gs, LudoMatchController& mc, const messages::RejoinState& s) {
    if (gs.gameType != GS::GameType::DICELESS) return;
    ApplyNumberSequence(s.sequence, mc.timerstart);
    const bool turnRuns = !s.tableStatus.empty() && mc.ActivePlayer != -1 && s.timer > 1;
    if (!turnRuns) return;
    mc.dicenumber = CurrentSequenceValue(s.sequence->index, mc.dicenumber);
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

void FullRejoin(SocketEventReceiver& receiver, const messages::RejoinSnapshot& snapshot) {
    GS& gs = *GS::Inst;
    const messages::RejoinState& s = CheckSnapshot(snapshot, Road::Full, -1);
    FinishRunningMoves(gs);
    const std::string& tableStatus = s.tableStatus;
    if (!tableStatus.empty())
        if (GameManager* gm = GameManager::Inst) DestroyAllTokens(*gm);
    gs.MaxPlayer = s.maxSeat;
    gs.userinfo.Player_Seat = s.si;
    gs.bootData.bootValue = *s.table.entryFee;
    gs.gameinfo.tabelId = s.id;
    if (s.link) gs.playWithFriendShareInviteLink = *s.link;
    if (s.code) gs.inviteRoomCode = *s.code;
    gs.userinfo.Current_Table_ID = gs.gameinfo.tabelId;
    TAD_DATA_SET(receiver, s.table);
    if (!tableStatus.empty()) {
        receiver.playerTADData = s.table;
        if (gs.gameType == GS::GameType::PLAYWITHFRIENDS) setAllPlayerIndex(receiver);
    }
    TableParts table = RequireTable();
    GameManager& gm = *table.gm;
    LudoMatchController& mc = *table.mc;
    const std::vector<TokenSteps> board = Board(s);
    const bool seated = mc.checkPlayerInListOrNot(board);
    if (!seated) {
        mc.RESET_turn();
    } else {
        ReadTurnAndDice(mc, s);
        if (!tableStatus.empty()) mc.SetBoardDataWhenTimeStart(board);
        ReadTimerAndLeavers(gs, mc, s);
        RestartTurn(gs, gm, mc, Road::Full, tableStatus, s.timer);
        ShowNode(gm.diceCases);
        ApplySeatEntries(gs, gm, mc, Road::Full, s.players);
        FinishRestore(gs, gm, mc);
        RestoreDiceLess(gs, mc, s);
        if (gs.gameType == GS::GameType::DICELESS) OpenNumberStrip();
    }
    ShowPrizeTooltips(s.prizes);
    if (seated)
        engine::log::Info(
            "Reconnect all data set when kill game and rejoin --:: table {}, seat {}, turn {}",
            s.id, s.si, mc.ActivePlayer);
    else
        engine::log::Info(
            "Rejoin: the own seat {} is not among the table's players; only the "
            "turn was reset",
            gs.userinfo.Player_Seat);
    link::CloseLoadingScreen();
}

void RejoinOnScreen(const messages::RejoinSnapshot& snapshot) {
    GS& gs = *GS::Inst;
    TableParts table = RequireTable();
    const messages::RejoinState& s =
        CheckSnapshot(snapshot, Road::FromPlay, gs.userinfo.Player_Seat);
    FinishRunningMoves(gs);
    GameManager& gm = *table.gm;
    LudoMatchController& mc = *table.mc;
    const std::string& tableStatus = s.tableStatus;
    const std::vector<TokenSteps> board = Board(s);
    if (!mc.checkPlayerInListOrNot(board)) {
        mc.RESET_turn();
        link::CloseLoadingScreen();
        return;
    }
    ReadTurnAndDice(mc, s);
    if (!tableStatus.empty()) mc.SetBoardDataWhenTimeStart(board);
    gs.userinfo.totalPrizeAmount = PrizeTotal(s);
    if (gm.entryFeeText) gm.entryFeeText->text = PrizeText(gs.userinfo.totalPrizeAmount);
    const std::string& type = snapshot.gameType;
    gs.gameType = type == "private"    ? GS::GameType::PLAYWITHFRIENDS
                  : type == "diceLess" ? GS::GameType::DICELESS
                                       : GS::GameType::ONLINE;
    ReadTimerAndLeavers(gs, mc, s);
    mc.movement_property = MovementProperty::Simple;
    mc.gamePlaystep = GamePlay::None;
    RestartTurn(gs, gm, mc, Road::FromPlay, tableStatus, s.timer);
    ShowNode(gm.diceCases);
    ApplySeatEntries(gs, gm, mc, Road::FromPlay, s.players);
    FinishRestore(gs, gm, mc);
    RestoreDiceLess(gs, mc, s);
    ShowPrizeTooltips(s.prizes);
    engine::log::Info("Reconnect data when game come from pause --:: table {}, turn {}", s.id,
                      mc.ActivePlayer);
    link::CloseLoadingScreen();
}

}  // namespace

double PrizeTotal(const messages::RejoinState& snapshot) {
    double sum = 0;
    for (double rank : snapshot.prizeSums) sum += rank;
    return std::round(sum * 100.0) / 100.0;
}

std::string PrizeText(double total) {
    return fmt::format("{}", total);
}

engine::Routine RJT_GTI_SET(SocketEventReceiver& receiver, messages::RejoinSnapshot snapshot) {
    co_await engine::Seconds(1);
    try {
        FullRejoin(receiver, snapshot);
    } catch (const std::exception& e) {
        engine::log::Error("RJT_GTI_SET : {}", e.what());
    }
    EndRejoin();
    receiver.ReplayHeldTurnEvents();
}

engine::Routine setReconnect_RJTGTI_WhenReconnectFromPlaying(SocketEventReceiver& receiver,
                                                             messages::RejoinSnapshot snapshot) {
    try {
        RejoinOnScreen(snapshot);
    } catch (const std::exception& e) {
        engine::log::Error("setReconnect_RJTGTI_WhenReconnectFromPlaying : {}", e.what());
    }
    if (GS::Inst) GS::Inst->isCanRejoin = false;
    co_await engine::NextFrame();
    if (GS::Inst) GS::Inst->isAppPause = false;
    receiver.ReplayHeldTurnEvents();
}

}  // namespace client::table_events
