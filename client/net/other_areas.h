#pragma once

// What the request and sign-in code reaches in components of other areas (the connection, the
// loading overlay, the turn controller), each behind one function here. While such a component is
// not in the tree, or has no live instance, the call logs at info level and does nothing.

#include <array>
#include <functional>
#include <string>

#include "client/core/server_value.h"
#include "client/net/messages/field.h"
#include "client/net/messages/lobby.h"
#include "client/net/messages/rejoin.h"
#include "client/net/messages/requests.h"
#include "client/net/messages/result.h"
#include "client/net/messages/shop.h"
#include "client/net/messages/table_join.h"
#include "client/net/messages/turn.h"

namespace client {
class SocketEventReceiver;
struct DiceVerdict;
}  // namespace client

namespace client::link {

// DEDORSocketConnection::instance->SendData(request).
void SendData(const messages::ClientRequest& request);
// The connection is open: its state is Connect, or Running once a message has arrived.
bool SocketIsOpen();
// Subscribes to DEDORSocketConnection::OnSocketOpenCustomCall (raised when a dropped connection
// is open again); returns false when there is nothing to subscribe to yet.
bool SubscribeSocketOpen(const void* owner, std::function<void()> handler);
void UnsubscribeSocketOpen(const void* owner);
// Subscribes to DEDORSocketConnection::OnSocketConnected (every open, the first one included).
void SubscribeSocketConnected(const void* owner, std::function<void()> handler);
void UnsubscribeSocketConnected(const void* owner);

// LudoLoading: the loading overlay.
void OpenLoadingScreen(const std::string& text);
void CloseLoadingScreen();

// LudoMatchController::Inst->dicenumber, 0 without a table.
int DiceNumber();

// --- The dispatcher's calls into the screens' components. Each is one call to the component's
// single instance; a component that is not built yet, or not on the current screen, is skipped.

// Table: turn controller, table screen, dice.
void RemovePlayerWhenDisconnect(int si);
void RESET_turn();
void FinishRunningMoves();  // LudoMatchController: running moves and walk backs land at once
void SetTurnCount(int si, int timeOutCount);  // the `turnCount` of the panel of seat si
void showAlertOnTurnSkip();
void showTokenAimation(bool on);
void OnReceiveWinnerevent(SocketEventReceiver& receiver, const messages::WinnerDeclared& result);
// The result card's dice check (DiceProofCard), with the result's names by seat.
void ShowDiceProof(const DiceVerdict& verdict, const std::array<std::string, 4>& names);
void closeInvitebuttons();
void setBootAnimation();
void updateDicePowerCounter(int evenPower, int oddPower, int highPower, int lowPower);
void resetDiceProperty();

// Table join, turn and rejoin handlers of the receiver.
void setJTData(SocketEventReceiver& receiver, const messages::PlayerJoined& joined);
bool Set_GTI_Data(SocketEventReceiver& receiver,
                  const messages::TableInfo& info);  // false: refused
void TAD_DATA_SET(SocketEventReceiver& receiver, const messages::TableSnapshot& snapshot);
void setAllPlayerIndex(SocketEventReceiver& receiver);
void UTS_Set_Data(SocketEventReceiver& receiver, const messages::TurnStart& turn);
void RC_Set_Data(SocketEventReceiver& receiver, const messages::RollResult& roll);
void MUK_SET_DATA(SocketEventReceiver& receiver, const messages::MoveToken& move);
void KUK_SET(SocketEventReceiver& receiver, const messages::KillToken& capture);
void RJT_GTI_SET(SocketEventReceiver& receiver,
                 const messages::RejoinSnapshot& snapshot);  // started on it
void setReconnect_RJTGTI_WhenReconnectFromPlaying(
    SocketEventReceiver& receiver, const messages::RejoinSnapshot& snapshot);  // started on it

// Lobby.
void OnReceiveGetBoot(const messages::BootList& list);  // DashBoardController
void updateChips();                                     // DashBoardController
void OnReceivePlayWithFriendsAlert(const messages::PrivateTableAlert& alert);
// A game request was refused: the lobby's connecting panel goes (nothing off the lobby).
void HideConnectingScreen();                                  // DashBoardController
void OnReceiveReferCode(const messages::ReferralCode& code);  // DashBoardController
// The account's totals, the week's board, the daily reward and the profile edit.
void OnStats(const messages::PlayerStats& stats);             // ProfileProgress
void OnLeaderboard(const messages::Leaderboard& board);       // LeaderboardPopup
void AskDailyReward();                                        // DailyRewardPopup
void OnDailyReward(const messages::DailyReward& reward);      // DailyRewardPopup
void OnDailyClaim(const messages::DailyClaim& claim);         // DailyRewardPopup
void OnProfileEdited(const messages::ProfileEdited& answer);  // ProfileProgress

// Shop.
void ShopCloseScreen();  // ShopController.CloseScreen
void OnReceive_INAPPPOWERLIST_DATA(const messages::PowerPackList& list);  // ShopController
void OpenRewardScreen();                                                  // PurchaseController
void OnCoinsUpdateAnswer(const messages::CoinsCredit& answer);            // CoinCredits
void SendPendingCredits();                                                // CoinCredits

// Start-up screens.
// The message's "msg" in the alert popup, or the error line of why it did not read.
void OnReceiveAlertMessage(const messages::Field<std::string>& msg);
void receiveMaintenanceModeEvent(bool flag);  // MaintenanceMode

// The log line for a call whose component is not there.
void Skipped(const char* what);

}  // namespace client::link
