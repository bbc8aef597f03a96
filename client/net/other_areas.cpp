#include "client/net/other_areas.h"

#include "client/core/alert_popup.h"
#include "client/core/ludo_loading.h"
#include "client/core/maintenance_mode.h"
#include "client/lobby/dashboard_controller.h"
#include "client/lobby/play_with_friends_controller.h"
#include "client/net/dedor_socket_connection.h"
#include "engine/log.h"

namespace client::link {

void Skipped(const char* what) {
    engine::log::Info("{} : not available here, skipped", what);
}

void SendData(const Json& request) {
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
    return 0;
}

// --- The dispatcher's routes into other components: when a component lands, its line here
// becomes the call (e.g. `if (auto* c = DashBoardController::Inst) c->updateChips(); else
// Skipped(...)`).

void RemovePlayerWhenDisconnect(int) {
    Skipped("LudoMatchController.RemovePlayerWhenDisconnect");
}
void RESET_turn() {
    Skipped("LudoMatchController.RESET_turn");
}
void SetTurnCount(int, int) {
    Skipped("GameManager turnCount");
}
void showAlertOnTurnSkip() {
    Skipped("GameManager.showAlertOnTurnSkip");
}
void showTokenAimation(bool) {
    Skipped("LudoMatchController.showTokenAimation");
}
void OnReceiveWinnerevent(SocketEventReceiver&, const Json&) {
    Skipped("GameManager.OnReceiveWinnerevent");
}
void closeInvitebuttons() {
    Skipped("GameManager.closeInvitebuttons");
}
void setBootAnimation() {
    Skipped("GameManager.setBootAnimation");
}
void updateDicePowerCounter(int, int, int, int) {
    Skipped("GameManager.updateDicePowerCounter");
}
void resetDiceProperty() {
    Skipped("LudoDice.resetDiceProperty");
}

void setJTData(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.setJTData");
}
void Set_GTI_Data(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.Set_GTI_Data");
}
void TAD_DATA_SET(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.TAD_DATA_SET");
}
void setAllPlayerIndex(SocketEventReceiver&) {
    Skipped("SocketEventReceiver.setAllPlayerIndex");
}
void UTS_Set_Data(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.UTS_Set_Data");
}
void RC_Set_Data(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.RC_Set_Data");
}
void MUK_SET_DATA(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.MUK_SET_DATA");
}
void KUK_SET(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.KUK_SET");
}
void RJT_GTI_SET(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.RJT_GTI_SET");
}
void setReconnect_RJTGTI_WhenReconnectFromPlaying(SocketEventReceiver&, const Json&) {
    Skipped("SocketEventReceiver.setReconnect_RJTGTI_WhenReconnectFromPlaying");
}

void OnReceiveGetBoot(const Json& data) {
    if (auto* c = DashBoardController::Inst)
        c->OnReceiveGetBoot(data);
    else
        Skipped("DashBoardController.OnReceiveGetBoot");
}
void updateChips() {
    if (auto* c = DashBoardController::Inst)
        c->updateChips();
    else
        Skipped("DashBoardController.updateChips");
}
void OnReceivePlayWithFriendsAlert(const Json& data) {
    if (auto* c = PlayWithFriendsController::Inst)
        c->OnReceiveAlertMessage(data);
    else
        Skipped("PlayWithFriendsController.OnReceiveAlertMessage");
}

void ShopCloseScreen() {
    Skipped("ShopController.CloseScreen");
}
void OnReceive_INAPPPOWERLIST_DATA(const Json&) {
    Skipped("ShopController.OnReceive_INAPPPOWERLIST_DATA");
}
void OpenRewardScreen() {
    Skipped("PurchaseController.OpenRewardScreen");
}

void OnReceiveAlertMessage(const Json&) {
    Skipped("AlertPopUP.OnReceiveAlertMessage");
}
void receiveMaintenanceModeEvent(bool) {
    Skipped("MaintenanceMode.receiveMaintenanceModeEvent");
}

}  // namespace client::link
