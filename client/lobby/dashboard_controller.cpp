#include "client/lobby/dashboard_controller.h"

#include <fmt/format.h>

#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "client/lobby/deep_link_text.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_requests.h"
#include "client/lobby/play_online_controller.h"
#include "client/lobby/play_with_friends_controller.h"
#include "client/net/socket_event_manager.h"
#include "client/services/img_loader.h"
#include "client/services/sound_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

DashBoardController* DashBoardController::Inst = nullptr;
bool DashBoardController::deepLinkHandled = false;

std::string ChipsText(double chips) {
    // Shortest text that reads back as the same number: 1500 -> "1500", 12.5 -> "12.5".
    return fmt::format("{}", chips);
}

namespace {
void PlayButtonClick() {
    if (SoundManager::Inst) SoundManager::Inst->PlaySound(SoundManager::Inst->ButtonClick);
}
}  // namespace

void DashBoardController::Awake() {
    Inst = this;
    platform::SetNeverSleep(true);
}

void DashBoardController::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void DashBoardController::Start() {
    if (GS::Inst) {
        if (userChips) userChips->text = ChipsText(GS::Inst->userinfo.Chips);
        if (userName) userName->text = GS::Inst->userinfo.Name;
        if (profilePicture && !GS::Inst->userinfo.PicUrl.empty())
            profilePicture->LoadIMG(GS::Inst->userinfo.PicUrl, false);
    }
    if (!deepLinkHandled && GS::Inst) {
        deepLinkHandled = true;
        std::string link;
        try {
            link = GS::Inst->GetDeepLinkData();
        } catch (const std::exception& ex) {
            engine::log::Error("GetDeepLinkData : {}", ex.what());
        }
        if (!link.empty()) ManagedDeepLinkData(link);
    }
}

void DashBoardController::updateChips() {
    if (userChips && GS::Inst) userChips->text = ChipsText(GS::Inst->userinfo.Chips);
}

void DashBoardController::ShowConnectingScreen() {
    if (connectingScreen) connectingScreen->scale = engine::Vec3::One();
}

void DashBoardController::HideConnectingScreen() {
    if (connectingScreen) connectingScreen->scale = engine::Vec3::Zero();
}

void DashBoardController::OnClickButtons(const std::string& btnName) {
    if (btnName == "OnlineMulitPlayer" || btnName == "PlayWithFriends") {
        if (GS::Inst)
            GS::Inst->gameType = btnName == "OnlineMulitPlayer" ? GS::GameType::ONLINE
                                                                : GS::GameType::PLAYWITHFRIENDS;
        SendLobbyRequest([](const SocketEventManager& m) { return m.EmptyEvent("GETBOOT"); });
    } else if (btnName == "Profile") {
        PlayButtonClick();
        SendLobbyRequest([](const SocketEventManager& m) { return m.SEND_MP_DATA(); });
    } else if (btnName == "Setting") {
        PlayButtonClick();
    } else if (btnName == "ReferEarn") {
        SendLobbyRequest([](const SocketEventManager& m) { return m.EmptyEvent("GRC"); });
    } else if (btnName == "PowerShop") {
        SendLobbyRequest(
            [](const SocketEventManager& m) { return m.EmptyEvent("INAPPPOWERLIST"); });
    }
}

void DashBoardController::OnReceiveGetBoot(const Json& data) {
    if (!GS::Inst) return;
    try {
        for (const Json& level : ServerField(data, "boot_amount")) {
            GS::BootData b;
            b.bootID = ServerText(level, "_id");
            b.bootValue = ServerInt(level, "boot");
            b.twoPlayers = ServerInt(level, "twoPlayers");
            b.fourPayers = ServerInt(level, "fourPayers");
            if (PlayOnlineCotroller::Inst) PlayOnlineCotroller::Inst->bootValue = b.bootValue;
            GS::Inst->gameinfo.bootInfo.push_back(b);
        }
    } catch (const std::exception& ex) {
        engine::log::Error("GETBOOT : {}", ex.what());
        return;
    }
    if (GS::Inst->gameType == GS::GameType::ONLINE) {
        if (PlayOnlineCotroller::Inst) PlayOnlineCotroller::Inst->OpenScreen();
    } else if (PlayWithFriendsController::Inst) {
        PlayWithFriendsController::Inst->OpenScreen();
    }
}

void DashBoardController::OpenPanelWithAnim(engine::Node* Panel) {
    GrowPanel(Panel);
}

void DashBoardController::ClosePanelWithAnim(engine::Node* Panel) {
    ShrinkPanel(Panel);
}

void DashBoardController::ManagedDeepLinkData(const std::string& deepLinkData) {
    DeepLinkParts parts = ParseDeepLinkText(deepLinkData);
    SetActionBasedOnDeepLinkType(parts.type, parts.code);
}

void DashBoardController::SetActionBasedOnDeepLinkType(const std::string& /*dataType*/,
                                                       const std::string& Code) {
    PlayWithFriendsController* friends = PlayWithFriendsController::Inst;
    if (!friends) return;
    if (friends->joinCodeInput) friends->joinCodeInput->SetText(Code);
    if (friends->JoinPopup) friends->JoinPopup->scale = engine::Vec3::One();
}

}  // namespace client
