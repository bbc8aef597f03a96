#include "client/lobby/play_with_friends_controller.h"

#include <cstring>
#include <random>

#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "client/lobby/dashboard_controller.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_requests.h"
#include "client/lobby/lobby_routes.h"
#include "client/lobby/play_online_controller.h"
#include "client/lobby/room_code.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_manager.h"
#include "client/services/share_controller.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

PlayWithFriendsController* PlayWithFriendsController::Inst = nullptr;

void PlayWithFriendsController::Awake() {
    Inst = this;
    RegisterLobbyRoutes();
}

void PlayWithFriendsController::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

// Passes its own class name so that the log line tells which of the two popups lacked a fee level.
bool PlayWithFriendsController::setTextValue() {
    return ShowFirstFeeLevel("PlayWithFriendsController", entryAmountText, twoWinText,
                             fourPlayerText);
}

void PlayWithFriendsController::OpenScreen() {
    if (!setTextValue()) return;
    OpenLobbyPopup(bg, popup);
}

void PlayWithFriendsController::CloseScreen() {
    CloseLobbyPopup(bg, popup);
}

// The distribution includes both ends, hence n - 1: the 37 characters give indexes 0 to 36. The
// five draws are independent, so a character may repeat, and K, being listed twice, comes up with
// a chance of 2 in 37.
void PlayWithFriendsController::generateRandom() {
    static const size_t n = std::strlen(randomAlphaNumeric);
    std::uniform_int_distribution<size_t> pick(0, n - 1);
    randomString.clear();
    for (int i = 0; i < 5; ++i) randomString += randomAlphaNumeric[pick(LobbyRandom())];
    if (joinCodeText) joinCodeText->text = randomString;
}

std::string PlayWithFriendsController::JoinInput() const {
    return joinCodeInput ? joinCodeInput->text : std::string();
}

// Works by scale, so the alert node itself stays in place and can be shown again at once.
void PlayWithFriendsController::SetAlertShown(bool shown) {
    if (alertText) alertText->scale = shown ? engine::Vec3::One() : engine::Vec3::Zero();
}

void PlayWithFriendsController::OnClickButton(const std::string& btnName) {
    if (btnName == "twoPlayer" || btnName == "fourPlayer") {
        maxPlayer = btnName == "twoPlayer" ? 2 : 4;
        generateRandom();
        OpenLobbyPopup(InvitePopupBG, InvitePopup);
    } else if (btnName == "createRoom") {
        if (GS::Inst) GS::Inst->gameType = GS::GameType::PLAYWITHFRIENDS;
        if (DashBoardController::Inst) DashBoardController::Inst->ShowConnectingScreen();
        // The displayed text wins over `randomString`, so the table is created under the code the
        // player sees. "Share" picks its code the same way, which keeps the shared code equal to
        // the created one until a new code is drawn.
        std::string code = joinCodeText ? joinCodeText->text : randomString;
        int32_t seats = maxPlayer;
        // Private tables are always created with the entry amount 10.
        SendLobbyRequest(
            [&](const SocketEventManager& m) { return m.SEND_CPT_DATA(10, code, seats); });
    } else if (btnName == "Share") {
        std::string code = joinCodeText ? joinCodeText->text : randomString;
        ShareController::Share(kShareText + code + ".",
                               GS::Inst ? GS::Inst->playWithFriendShareInviteLink : "");
    } else if (btnName == "CloseShareInvite") {
        CloseLobbyPopup(InvitePopupBG, InvitePopup);
    } else if (btnName == "Join") {
        OpenLobbyPopup(JoinPopupBG, JoinPopup);
    } else if (btnName == "CloseJoinGame") {
        CloseLobbyPopup(JoinPopupBG, JoinPopup);
    } else if (btnName == "joinRoom") {
        if (GS::Inst) GS::Inst->gameType = GS::GameType::PLAYWITHFRIENDS;
        std::string code = JoinInput();
        // Drawn codes hold capitals and digits only, so typed small letters are raised to match:
        // "ab3k9" is sent as "AB3K9". Other characters pass unchanged.
        for (char& c : code)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        // Leaves before the loading screen opens, because with no request sent there would be no
        // answer to close it.
        if (code.empty()) {
            SetAlertShown(true);
            return;
        }
        link::OpenLoadingScreen("Please wait..");
        SendLobbyRequest([&](const SocketEventManager& m) { return m.SEND_JFPT_DATA(code); });
        // Clears an alert left by an earlier attempt; a new refusal shows it again.
        SetAlertShown(false);
    } else if (btnName == "OpenRulesPopup") {
        OpenLobbyPopup(PlayingRulesPopupBG, PlayingRulesPopup);
    }
}

// Only ever hides the alert. Emptying the field does not bring it back; that takes another
// "joinRoom" or a server message.
void PlayWithFriendsController::OnUpdateInputField() {
    if (!JoinInput().empty()) SetAlertShown(false);
}

void PlayWithFriendsController::OnEndEditInputField() {}

void PlayWithFriendsController::OnReceiveAlertMessage(const messages::PrivateTableAlert& alert) {
    link::CloseLoadingScreen();
    try {
        const std::string& msg = *alert.msg;
        if (errorText) errorText->text = msg;
        SetAlertShown(true);
        // A refused "createRoom" comes here too: its connecting panel would otherwise cover the
        // lobby for good, and the alert sits in the join popup, so the message also goes out as
        // a toast when that popup is not showing.
        if (DashBoardController::Inst) DashBoardController::Inst->HideConnectingScreen();
        if (!JoinPopup || !JoinPopup->IsShown()) platform::ShowToast(msg);
    } catch (const std::exception& ex) {
        engine::log::Error("WC : {}", ex.what());
    }
}

}  // namespace client
