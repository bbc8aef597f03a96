#include "client/lobby/play_online_controller.h"

#include "client/core/gs.h"
#include "client/lobby/dashboard_controller.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_requests.h"
#include "client/net/socket_event_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

PlayOnlineCotroller* PlayOnlineCotroller::Inst = nullptr;

std::string WinText(int32_t amount) {
    return "win \n" + std::to_string(amount);
}

void PlayOnlineCotroller::Awake() {
    Inst = this;
}

// Hides the two nodes by scaling them to zero. It runs here on a toggle only, so the nodes have to
// start with a scale that fits the initial `diceLess`.
void PlayOnlineCotroller::ShowDiceLessChoice() {
    const engine::Vec3 scale = diceLess ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0};
    if (diceLessSelected) diceLessSelected->scale = scale;
    if (diceLessRule) diceLessRule->scale = scale;
}

void PlayOnlineCotroller::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

// A text that is null is skipped and the result is still true; false means only that there is no
// level to read. A two-seat payout of 190 is shown as "win ", a line break and "190".
bool ShowFirstFeeLevel(const char* who, engine::Text* entryAmountText, engine::Text* twoWinText,
                       engine::Text* fourPlayerText) {
    if (!GS::Inst || GS::Inst->gameinfo.bootInfo.empty()) {
        engine::log::Error("{}.setTextValue: no entry-fee level to show", who);
        return false;
    }
    const GS::BootData& level = GS::Inst->gameinfo.bootInfo[0];
    if (entryAmountText) entryAmountText->text = std::to_string(level.bootValue);
    if (twoWinText) twoWinText->text = WinText(level.twoPlayers);
    if (fourPlayerText) fourPlayerText->text = WinText(level.fourPayers);
    return true;
}

bool PlayOnlineCotroller::setTextValue() {
    return ShowFirstFeeLevel("PlayOnlineCotroller", entryAmountText, twoWinText, fourPlayerText);
}

void PlayOnlineCotroller::OpenScreen() {
    if (!setTextValue()) return;
    OpenLobbyPopup(bg, popup);
}

void PlayOnlineCotroller::CloseScreen() {
    CloseLobbyPopup(bg, popup);
}

void PlayOnlineCotroller::OnClickButton(const std::string& btnName) {
    if (btnName == "1vs1" || btnName == "4Player") {
        int maxSeat = btnName == "1vs1" ? 2 : 4;
        if (DashBoardController::Inst) DashBoardController::Inst->ShowConnectingScreen();
        // The table's "GTI" names the game it seats the player at; a server that does not know
        // the dice-less game seats the player at one with dice.
        if (GS::Inst) GS::Inst->gameType = diceLess ? GS::GameType::DICELESS : GS::GameType::ONLINE;
        int32_t fee = bootValue;
        const std::string type = diceLess ? "diceLess" : "";
        const bool quickTable = quick;
        SendLobbyRequest([&](const SocketEventManager& m) {
            messages::PlayGameRequest r = m.PLAY_GAME(maxSeat, fee, type);
            r.quick = quickTable;
            return r;
        });
    } else if (btnName == "DiceLess") {
        diceLess = !diceLess;
        ShowDiceLessChoice();
    } else if (btnName == "Quick") {
        quick = !quick;
        if (quickSelected) quickSelected->scale = quick ? engine::Vec3{1, 1, 1} : engine::Vec3{};
    } else if (btnName == "OpenRulesPopup") {
        OpenLobbyPopup(PlayingRulesPopupBG, PlayingRulesPopup);
    } else if (btnName == "CloseRulesPopup") {
        CloseLobbyPopup(PlayingRulesPopupBG, PlayingRulesPopup);
    }
}

}  // namespace client
