#include "client/net/other_areas.h"

#include "client/core/alert_popup.h"
#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/maintenance_mode.h"
#include "client/lobby/daily_reward_popup.h"
#include "client/lobby/dashboard_controller.h"
#include "client/lobby/leaderboard_popup.h"
#include "client/lobby/play_with_friends_controller.h"
#include "client/lobby/profile_progress.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/rejoin_events.h"
#include "client/net/socket_event_receiver.h"
#include "client/net/table_join_events.h"
#include "client/net/turn_events.h"
#include "client/shop/coin_credits.h"
#include "client/shop/iap_manager.h"
#include "client/shop/purchase_controller.h"
#include "client/shop/shop_controller.h"
#include "client/table/dice_proof_card.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/players.h"
#include "engine/log.h"

namespace client::link {

void Skipped(const char* what) {
    engine::log::Info("{} : not available here, skipped", what);
}

void SendData(const messages::ClientRequest& request) {
    if (auto* c = DEDORSocketConnection::instance)
        c->SendData(request);
    else
        Skipped("DEDORSocketConnection.SendData");
}

bool SocketIsOpen() {
    auto* c = DEDORSocketConnection::instance;
    return c && (c->socketState == DEDORSocketState::Connect ||
                 c->socketState == DEDORSocketState::Running);
}

bool SubscribeSocketOpen(const void* owner, std::function<void()> handler) {
    DEDORSocketConnection::OnSocketOpenCustomCall.Add(owner, std::move(handler));
    return true;
}

void SubscribeSocketConnected(const void* owner, std::function<void()> handler) {
    DEDORSocketConnection::OnSocketConnected.Add(owner, std::move(handler));
}

void UnsubscribeSocketConnected(const void* owner) {
    DEDORSocketConnection::OnSocketConnected.Remove(owner);
}

void UnsubscribeSocketOpen(const void* owner) {
    DEDORSocketConnection::OnSocketOpenCustomCall.Remove(owner);
}

void OpenLoadingScreen(const std::string& text) {
    client::OpenLoadingScreen(text);
}

void CloseLoadingScreen() {
    client::CloseLoadingScreen();
}

int DiceNumber() {
    return LudoMatchController::Inst ? LudoMatchController::Inst->dicenumber : 0;
}

// --- The dispatcher's routes into other components. `Route(Inst, "what", call)` runs the call
// on the live instance or logs the skip; a component still to come is a single Skipped line here.

namespace {

template <typename C, typename F>
void Route(C* inst, const char* what, F&& call) {
    if (inst)
        call(*inst);
    else
        Skipped(what);
}

}  // namespace

void RemovePlayerWhenDisconnect(int si) {
    Route(LudoMatchController::Inst, "LudoMatchController.RemovePlayerWhenDisconnect",
          [&](auto& c) { c.RemovePlayerWhenDisconnect(si); });
}
void RESET_turn() {
    Route(LudoMatchController::Inst, "LudoMatchController.RESET_turn",
          [](auto& c) { c.RESET_turn(); });
}
void FinishRunningMoves() {
    Route(LudoMatchController::Inst, "LudoMatchController.FinishRunningMoves",
          [](auto& c) { c.FinishRunningMoves(); });
}
void SetTurnCount(int si, int timeOutCount) {
    Route(GameManager::Inst, "GameManager turnCount", [&](auto& c) {
        if (Players* p = c.GetPlayerSetIndex(si)) p->turnCount = timeOutCount;
    });
}
void showAlertOnTurnSkip() {
    Route(GameManager::Inst, "GameManager.showAlertOnTurnSkip",
          [](auto& c) { c.showAlertOnTurnSkip(); });
}
void showTokenAimation(bool on) {
    Route(LudoMatchController::Inst, "LudoMatchController.showTokenAimation",
          [&](auto& c) { c.showTokenAimation(on); });
}
void OnReceiveWinnerevent(SocketEventReceiver&, const messages::WinnerDeclared& result) {
    // The result routine runs on the table screen's GameManager.
    Route(GameManager::Inst, "GameManager.OnReceiveWinnerevent",
          [&](auto& c) { c.OnReceiveWinnerevent(result); });
}
void ShowDiceProof(const DiceVerdict& verdict, const std::array<std::string, 4>& names) {
    Route(DiceProofCard::Inst, "DiceProofCard.Show", [&](auto& c) { c.Show(verdict, names); });
}
void closeInvitebuttons() {
    Route(GameManager::Inst, "GameManager.closeInvitebuttons",
          [](auto& c) { c.closeInvitebuttons(); });
}
void setBootAnimation() {
    Route(GameManager::Inst, "GameManager.setBootAnimation", [](auto& c) { c.setBootAnimation(); });
}
void updateDicePowerCounter(int evenPower, int oddPower, int highPower, int lowPower) {
    Route(GameManager::Inst, "GameManager.updateDicePowerCounter",
          [&](auto& c) { c.updateDicePowerCounter(evenPower, oddPower, highPower, lowPower); });
}
void resetDiceProperty() {
    Route(LudoDice::Inst, "LudoDice.resetDiceProperty", [](auto& c) { c.resetDiceProperty(); });
}

// Table join, turn and rejoin handlers (client/net/table_join_events.h, turn_events.h,
// rejoin_events.h); the rejoin routines run on the receiver.
void setJTData(SocketEventReceiver& r, const messages::PlayerJoined& joined) {
    table_events::setJTData(r, joined);
}
bool Set_GTI_Data(SocketEventReceiver& r, const messages::TableInfo& info) {
    return table_events::Set_GTI_Data(r, info);
}
void TAD_DATA_SET(SocketEventReceiver& r, const messages::TableSnapshot& snapshot) {
    table_events::TAD_DATA_SET(r, snapshot);
}
void setAllPlayerIndex(SocketEventReceiver& r) {
    table_events::setAllPlayerIndex(r);
}
void UTS_Set_Data(SocketEventReceiver& r, const messages::TurnStart& turn) {
    table_events::UTS_Set_Data(r, turn);
}
void RC_Set_Data(SocketEventReceiver& r, const messages::RollResult& roll) {
    table_events::RC_Set_Data(r, roll);
}
void MUK_SET_DATA(SocketEventReceiver& r, const messages::MoveToken& move) {
    table_events::MUK_SET_DATA(r, move);
}
void KUK_SET(SocketEventReceiver& r, const messages::KillToken& capture) {
    table_events::KUK_SET(r, capture);
}
void RJT_GTI_SET(SocketEventReceiver& r, const messages::RejoinSnapshot& snapshot) {
    r.StartRoutine(table_events::RJT_GTI_SET(r, snapshot));
}
void setReconnect_RJTGTI_WhenReconnectFromPlaying(SocketEventReceiver& r,
                                                  const messages::RejoinSnapshot& snapshot) {
    r.StartRoutine(table_events::setReconnect_RJTGTI_WhenReconnectFromPlaying(r, snapshot));
}

void OnReceiveGetBoot(const messages::BootList& list) {
    Route(DashBoardController::Inst, "DashBoardController.OnReceiveGetBoot",
          [&](auto& c) { c.OnReceiveGetBoot(list); });
}
void updateChips() {
    Route(DashBoardController::Inst, "DashBoardController.updateChips",
          [](auto& c) { c.updateChips(); });
}
void OnReceivePlayWithFriendsAlert(const messages::PrivateTableAlert& alert) {
    Route(PlayWithFriendsController::Inst, "PlayWithFriendsController.OnReceiveAlertMessage",
          [&](auto& c) { c.OnReceiveAlertMessage(alert); });
}

void HideConnectingScreen() {
    if (DashBoardController::Inst) DashBoardController::Inst->HideConnectingScreen();
}

void OnReceiveReferCode(const messages::ReferralCode& code) {
    Route(DashBoardController::Inst, "DashBoardController.OnReceiveReferCode",
          [&](auto& c) { c.OnReceiveReferCode(code); });
}

void OnStats(const messages::PlayerStats& stats) {
    Route(ProfileProgress::Inst, "ProfileProgress.OnStats", [&](auto& c) { c.OnStats(stats); });
}
void OnLeaderboard(const messages::Leaderboard& board) {
    Route(LeaderboardPopup::Inst, "LeaderboardPopup.OnBoard", [&](auto& c) { c.OnBoard(board); });
}
void AskDailyReward() {
    DailyRewardPopup::Ask();
}
void OnDailyReward(const messages::DailyReward& reward) {
    Route(DailyRewardPopup::Inst, "DailyRewardPopup.OnReward",
          [&](auto& c) { c.OnReward(reward); });
}
void OnDailyClaim(const messages::DailyClaim& claim) {
    if (claim.credited && DashBoardController::Inst) DashBoardController::Inst->updateChips();
    Route(DailyRewardPopup::Inst, "DailyRewardPopup.OnClaim", [&](auto& c) { c.OnClaim(claim); });
}
void OnProfileEdited(const messages::ProfileEdited& answer) {
    if (answer.ok && DashBoardController::Inst) DashBoardController::Inst->ShowProfile();
    Route(ProfileProgress::Inst, "ProfileProgress.OnEdited", [&](auto& c) { c.OnEdited(answer); });
}

void ShopCloseScreen() {
    Route(ShopController::Inst, "ShopController.CloseScreen", [](auto& c) { c.CloseScreen(); });
}
void OnReceive_INAPPPOWERLIST_DATA(const messages::PowerPackList& list) {
    Route(ShopController::Inst, "ShopController.OnReceive_INAPPPOWERLIST_DATA",
          [&](auto& c) { c.OnReceive_INAPPPOWERLIST_DATA(list); });
}
void OpenRewardScreen() {
    Route(PurchaseController::Inst, "PurchaseController.OpenRewardScreen",
          [](auto& c) { c.OpenRewardScreen(); });
}

void OnCoinsUpdateAnswer(const messages::CoinsCredit& answer) {
    Route(CoinCredits::Inst, "CoinCredits.OnAnswer", [&](auto& c) { c.OnAnswer(answer); });
}
void SendPendingCredits() {
    if (CoinCredits::Inst) CoinCredits::Inst->SendAll();
    // And whatever the store still holds unfinished for this account (an answer lost in a kill).
    if (GS::Inst) IAPManager::RestorePendingPurchases(GS::Inst->userinfo.ID);
}

void OnReceiveAlertMessage(const messages::Field<std::string>& msg) {
    Route(AlertPopUP::Inst, "AlertPopUP.OnReceiveAlertMessage", [&](auto& c) {
        if (msg.ok())
            c.OnReceiveAlertMessage(*msg);
        else
            c.OnUnreadableMessage(msg.why());
    });
}

void receiveMaintenanceModeEvent(bool flag) {
    Route(MaintenanceMode::Inst, "MaintenanceMode.receiveMaintenanceModeEvent",
          [&](auto& c) { c.receiveMaintenanceModeEvent(flag); });
}

}  // namespace client::link
