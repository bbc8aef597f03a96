/*
 * Connects the server's table messages to the table screen. A step registered with routes::Before
 * runs ahead of a message's own handler, for instance to finish the turn still running. The
 * handler then changes the screen through Reach, or starts a routine on the receiver for work that
 * takes time. The handlers share the game state in GS, whose game type, own seat and replay flag
 * choose between paths. RegisterTableRoutes must run before the first table message, and the order
 * of its calls matters for the result.
 */
#include "client/table/table_routes.h"

#include "client/core/dice_check.h"
#include "client/core/gs.h"
#include "client/net/dice_events.h"
#include "client/net/game_history_entry.h"
#include "client/net/other_areas.h"
#include "client/net/routes.h"
#include "client/net/socket_event_receiver.h"
#include "client/table/dice_proof_card.h"
#include "client/table/diceless_events.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/play_again_card.h"
#include "client/table/players.h"
#include "client/table/prize_tooltips.h"
#include "client/table/rejoin_events.h"
#include "client/table/table_chat.h"
#include "client/table/table_join_events.h"
#include "client/table/turn_events.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

namespace {

namespace m = messages;
using link::Reach;

// Handlers run while the dispatcher delivers a message: it is there.
SocketEventReceiver& Receiver() {
    return *SocketEventReceiver::Inst;
}

// GS must exist before the first table message arrives: the pointer is used untested.
GS& State() {
    return *GS::Inst;
}

void FinishRunningMoves() {
    Reach(LudoMatchController::Inst, "LudoMatchController.FinishRunningMoves",
          [](LudoMatchController& c) { c.FinishRunningMoves(); });
}

void ResetTurn() {
    Reach(LudoMatchController::Inst, "LudoMatchController.RESET_turn",
          [](LudoMatchController& c) { c.RESET_turn(); });
}

// A new turn event: the move before it lands first, with its capture, before the reset clears it.
bool EndRunningTurn() {
    FinishRunningMoves();
    ResetTurn();
    table_events::StopSequenceTimer();
    return true;
}

// The leaver's seat is dropped whoever it is, but the time-out screen opens only for the own seat,
// only when the message says removed, and only while LudoPlay is the current screen.
void OnLeft(const m::PlayerLeft& left) {
    Reach(LudoMatchController::Inst, "LudoMatchController.RemovePlayerWhenDisconnect",
          [&](LudoMatchController& c) { c.RemovePlayerWhenDisconnect(left.si); });
    engine::World* w = engine::World::Current();
    if (left.si == State().userinfo.Player_Seat && left.removed && w &&
        w->screenName() == "LudoPlay")
        Receiver().OpenScreenTimeOutAnimation();
}

// A replayed game leaves at the return below, so its dice record is not checked here; it shows the
// mark already held in replayMark, if there is one.
void OnResult(const m::WinnerDeclared& result) {
    table_events::StopSequenceTimer();
    table_events::ShowPrizeTooltips(result.prizes);
    // The result routine runs on the table screen's GameManager.
    Reach(GameManager::Inst, "GameManager.OnReceiveWinnerevent",
          [&](GameManager& c) { c.OnReceiveWinnerevent(result); });
    Reach(PlayAgainCard::Inst, "PlayAgainCard.SetTable",
          [&](PlayAgainCard& c) { c.SetTable(result.tbid); });
    if (State().replaying) {
        // A replayed game is over: nobody to play again with.
        Reach(PlayAgainCard::Inst, "PlayAgainCard.PlayAgain", [](PlayAgainCard& c) {
            if (c.PlayAgain) c.PlayAgain->node()->scale = engine::Vec3::Zero();
        });
        // A replayed game shows the mark its own check gave.
        if (!State().replayMark.empty())
            Reach(DiceProofCard::Inst, "DiceProofCard.ShowMark",
                  [&](DiceProofCard& c) { c.ShowMark(State().replayMark); });
        return;
    }
    // The record of this table has its result (a game played on this device has no record).
    const DiceLedger& ledger = State().diceLedger;
    // The ledger must be finished, the result must carry a table id, and the two ids must agree.
    // With a ledger from table 7 and a result from table 8 no verdict shows, because the record
    // says nothing about that game.
    if (ledger.finished && result.tbid && *result.tbid == ledger.tableId) {
        const DiceVerdict verdict = CheckRecord(ledger.entries);
        Reach(DiceProofCard::Inst, "DiceProofCard.Show",
              [&](DiceProofCard& c) { c.Show(verdict, dice_events::NamesBySeat(result)); });
    }
}

void OnSnapshot(const m::TableSnapshot& snapshot) {
    Reach(GameManager::Inst, "GameManager.closeInvitebuttons",
          [](GameManager& c) { c.closeInvitebuttons(); });
    // The game type decides who gets the snapshot: ONLINE and DICELESS pass it on, any other type
    // only sets the player list. A private table's panels come from the snapshot inside its table
    // info, see OnTableInfo.
    if (State().gameType == GS::GameType::ONLINE) {
        // TAD_DATA_SET closes this overlay in every case, so the two calls belong together.
        link::OpenLoadingScreen("Please wait..");
        table_events::TAD_DATA_SET(Receiver(), snapshot);
    } else if (State().gameType == GS::GameType::DICELESS) {
        table_events::DiceLessTAD(Receiver(), snapshot);
    } else {
        table_events::setAllPlayerIndex(Receiver());
    }
}

void OnTimeOut(const m::TurnTimeOut& timeOut) {
    Reach(GameManager::Inst, "GameManager turnCount", [&](GameManager& c) {
        // A seat without a panel gives null, and its count is dropped.
        if (Players* p = c.GetPlayerSetIndex(timeOut.si)) p->turnCount = timeOut.timeOutCount;
    });
    // Exactly the third time-out of the own seat raises the alert: a count of 2 or 4, or another
    // seat's third, shows nothing.
    if (timeOut.timeOutCount == 3 && timeOut.si == State().userinfo.Player_Seat)
        Reach(GameManager::Inst, "GameManager.showAlertOnTurnSkip",
              [](GameManager& c) { c.showAlertOnTurnSkip(); });
    Reach(LudoMatchController::Inst, "LudoMatchController.showTokenAimation",
          [](LudoMatchController& c) { c.showTokenAimation(false); });
}

void OnPowerEmpty(const m::PowerEmpty& empty) {
    // Another player's empty power must not raise an alert here or reset the local die.
    if (empty.si != State().userinfo.Player_Seat) return;
    link::OnReceiveAlertMessage(empty.msg);
    Reach(LudoDice::Inst, "LudoDice.resetDiceProperty", [](LudoDice& c) { c.resetDiceProperty(); });
}

void OnTableInfo(const m::TableInfo& info) {
    SocketEventReceiver& r = Receiver();
    // A refused table info stops here, so isWD keeps its value and no routine starts.
    if (!table_events::Set_GTI_Data(r, info)) return;
    r.isWD = false;  // seated for the next game: its "RJTN" goes to the lobby again
    // The routine takes its snapshot by value because it waits 0.5 s, and info may be gone by
    // then.
    if (State().gameType == GS::GameType::PLAYWITHFRIENDS)
        r.StartRoutine(table_events::waitUntilSceneLoad(r, info.snapshot));
}

void OnRejoin(const m::RejoinSnapshot& snapshot) {
    SocketEventReceiver& r = Receiver();
    if (snapshot.fromPlay)
        r.StartRoutine(table_events::setReconnect_RJTGTI_WhenReconnectFromPlaying(r, snapshot));
    else
        r.StartRoutine(table_events::RJT_GTI_SET(r, snapshot));
}

}  // namespace

void RegisterTableRoutes() {
    static bool registered = false;
    // A second call returns at once; without the flag each handler would be registered again.
    if (registered) return;
    registered = true;
    routes::Before("UTS", table_events::UTS_Before);
    routes::Before("RC", table_events::RC_Before);
    routes::Before("MUK", EndRunningTurn);
    routes::Before("KUK", table_events::KUK_Before);
    routes::Before("TUT", EndRunningTurn);
    routes::On<m::TurnStart>(
        [](const m::TurnStart& turn) { table_events::UTS_Set_Data(Receiver(), turn); });
    routes::On<m::RollResult>(
        [](const m::RollResult& roll) { table_events::RC_Set_Data(Receiver(), roll); });
    routes::On<m::MoveToken>(
        [](const m::MoveToken& move) { table_events::MUK_SET_DATA(Receiver(), move); });
    routes::On<m::KillToken>(
        [](const m::KillToken& capture) { table_events::KUK_SET(Receiver(), capture); });
    routes::On<m::TurnTimeOut>(OnTimeOut);
    routes::On<m::PlayerLeft>(OnLeft);
    routes::On<m::WinnerDeclared>(OnResult);
    history_entry::RegisterHistoryRoute();  // after the result's own handler
    routes::On<m::TableSnapshot>(OnSnapshot);
    routes::On<m::TableInfo>(OnTableInfo);
    routes::On<m::PlayerJoined>(
        [](const m::PlayerJoined& joined) { table_events::setJTData(Receiver(), joined); });
    routes::On<m::BootCollected>([](const m::BootCollected&) {
        Reach(GameManager::Inst, "GameManager.setBootAnimation",
              [](GameManager& c) { c.setBootAnimation(); });
    });
    routes::On<m::PowerTable>([](const m::PowerTable& table) {
        // These counts go straight to the counters on screen; this handler does not write the ones
        // stored on a seat panel.
        const m::PowerCounts& p = table.powers;
        Reach(GameManager::Inst, "GameManager.updateDicePowerCounter",
              [&](GameManager& c) { c.updateDicePowerCounter(p.even, p.odd, p.high, p.low); });
    });
    routes::On<m::PowerEmpty>(OnPowerEmpty);
    routes::On<m::RejoinSnapshot>(OnRejoin);
    routes::On<m::ChatMessage>([](const m::ChatMessage& message) {
        Reach(TableChat::Inst, "TableChat.Show", [&](TableChat& c) { c.Show(message); });
    });
    routes::On<m::PlayAgainStatus>([](const m::PlayAgainStatus& status) {
        Reach(PlayAgainCard::Inst, "PlayAgainCard.Apply",
              [&](PlayAgainCard& c) { c.Apply(status); });
    });
}

}  // namespace client
