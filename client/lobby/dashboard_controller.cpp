/*
 * Runs the lobby screen: it shows the profile, turns button names into server requests or popups,
 * and opens the next screen when the answer arrives. A click on a game mode only stores the game
 * type and asks for the entry-fee levels; OnReceiveGetBoot later reads that type to choose the
 * screen. Refer-and-earn works the same way, its popup opening from OnReceiveReferCode. GS::Inst
 * holds the state shared with the other screens, and panels are shown and hidden by scale.
 */
#include "client/lobby/dashboard_controller.h"

#include <fmt/format.h>

#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/platform_calls.h"
#include "client/lobby/deep_link_text.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_requests.h"
#include "client/lobby/lobby_routes.h"
#include "client/lobby/play_online_controller.h"
#include "client/lobby/play_with_friends_controller.h"
#include "client/net/socket_event_manager.h"
#include "client/services/img_loader.h"
#include "client/services/share_controller.h"
#include "client/services/sound_manager.h"
#include "client/shop/purchase_controller.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/widgets.h"

namespace client {

DashBoardController* DashBoardController::Inst = nullptr;
// Static, so it holds for the whole run while lobby components come and go.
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
    RegisterLobbyRoutes();
    platform::SetNeverSleep(true);
}

void DashBoardController::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void DashBoardController::Start() {
    // The "Please wait.." of the way here (back from a table, or the sign-in) ends with the lobby
    // on screen; left up, it would lie over every button of the lobby.
    CloseLoadingScreen();
    ShowProfile();
    // Without a global state the flag stays false, which leaves the link for a later start of the
    // lobby.
    if (!deepLinkHandled && GS::Inst) {
        // Set before the link is read, so a read that throws is not tried again on the next return
        // to the lobby.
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

// Safe to call with any of the widgets unset, since each is checked on its own. An empty picture
// address leaves the present picture in place.
void DashBoardController::ShowProfile() {
    if (!GS::Inst) return;
    if (userChips) userChips->text = ChipsText(GS::Inst->userinfo.Chips);
    if (userName) userName->text = GS::Inst->userinfo.Name;
    if (profilePicture && !GS::Inst->userinfo.PicUrl.empty())
        profilePicture->LoadIMG(GS::Inst->userinfo.PicUrl, false);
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

// Dispatches on the button's name. A name that matches no branch does nothing, not even the click
// sound, so a new button needs its own branch here.
void DashBoardController::OnClickButtons(const std::string& btnName) {
    if (btnName == "OnlineMulitPlayer" || btnName == "PlayWithFriends") {
        PlayButtonClick();
        // Must be stored before the request goes out: the two modes send the same "GETBOOT", and
        // the handler of the answer tells them apart by this field alone.
        if (GS::Inst)
            GS::Inst->gameType = btnName == "OnlineMulitPlayer" ? GS::GameType::ONLINE
                                                                : GS::GameType::PLAYWITHFRIENDS;
        SendLobbyRequest([](const SocketEventManager& m) { return m.EmptyEvent("GETBOOT"); });
    } else if (btnName == "Profile") {
        PlayButtonClick();
        SendLobbyRequest([](const SocketEventManager& m) { return m.SEND_MP_DATA(); });
    } else if (btnName == "Setting") {
        PlayButtonClick();
        ShowSettingStates();
        OpenLobbyPopup(settingsBG, settingsPopup);
    } else if (btnName == "SettingSound" || btnName == "SettingVibration") {
        if (auto* prefs = engine::Settings::Current()) {
            const char* key = btnName == "SettingSound" ? "SOUND" : "VIBRATE";
            // Only a stored 1 counts as on, and a missing key reads as 0. The first press on a
            // fresh device therefore writes 1, the next one 0.
            prefs->SetInt(key, prefs->GetInt(key, 0) == 1 ? 0 : 1);
        }
        PlayButtonClick();  // heard only when the sound is on
        // Reads the stored values back, so label and button show what was saved and not what was
        // clicked.
        ShowSettingStates();
    } else if (btnName == "CloseSetting") {
        PlayButtonClick();
        CloseLobbyPopup(settingsBG, settingsPopup);
    } else if (btnName == "ReferEarn") {
        PlayButtonClick();
        SendLobbyRequest([](const SocketEventManager& m) { return m.EmptyEvent("GRC"); });
    } else if (btnName == "ShareReferCode") {
        PlayButtonClick();
        // The code and referLink were both stored by OnReceiveReferCode before it opened the popup
        // that holds this button.
        if (referCodeText)
            ShareController::Share(
                "Join me for a game of Ludo! Sign up with my code " + referCodeText->text + ": ",
                referLink);
    } else if (btnName == "CloseReferEarn") {
        PlayButtonClick();
        CloseLobbyPopup(referEarnBG, referEarnPopup);
    } else if (btnName == "AddCoins") {
        PlayButtonClick();
        if (PurchaseController::Inst) PurchaseController::Inst->OpenRewardScreen();
    } else if (btnName == "PowerShop") {
        PlayButtonClick();
        SendLobbyRequest(
            [](const SocketEventManager& m) { return m.EmptyEvent("INAPPPOWERLIST"); });
    }
}

// Turns the server's levels into the global list, then opens the screen of the mode chosen by the
// last click. The new list is built aside and moved in only when it has an entry.
void DashBoardController::OnReceiveGetBoot(const messages::BootList& list) {
    if (!GS::Inst) return;
    // Each list replaces the last: the screens show level 0 and the game request sends it.
    std::vector<GS::BootData> levels;
    for (const messages::BootLevel& level : list.levels) {
        GS::BootData b;
        b.bootID = level.id;
        b.bootValue = level.boot;
        b.twoPlayers = level.twoPlayers;
        b.fourPayers = level.fourPayers;
        levels.push_back(b);
    }
    // Checked before the move: an empty answer keeps the earlier levels and opens no screen, and
    // bootInfo[0] below is sure to exist.
    if (levels.empty()) {
        engine::log::Error("GETBOOT : the list has no entry-fee level");
        return;
    }
    GS::Inst->gameinfo.bootInfo = std::move(levels);
    // Set ahead of OpenScreen, so the online screen already has the fee of level 0 when it opens.
    if (PlayOnlineCotroller::Inst)
        PlayOnlineCotroller::Inst->bootValue = GS::Inst->gameinfo.bootInfo[0].bootValue;
    // Every game type other than ONLINE takes the second branch, not just PLAYWITHFRIENDS.
    if (GS::Inst->gameType == GS::GameType::ONLINE) {
        if (PlayOnlineCotroller::Inst) PlayOnlineCotroller::Inst->OpenScreen();
    } else if (PlayWithFriendsController::Inst) {
        PlayWithFriendsController::Inst->OpenScreen();
    }
}

// Called before the settings popup opens and after each toggle. Without a settings store both
// entries read as off.
void DashBoardController::ShowSettingStates() {
    auto* prefs = engine::Settings::Current();
    // The word and the button's look agree: green for on, dark for off.
    auto show = [prefs](engine::Text* label, const char* key) {
        if (!label) return;
        const bool on = prefs && prefs->GetInt(key, 0) == 1;
        label->text = on ? "ON" : "OFF";
        // The label sits directly under its button, so the parent's image is the one to recolour.
        // Moving the label deeper in the tree would leave the button's look unchanged.
        engine::Node* button = label->node()->parent();
        if (auto* art = button ? button->GetComponent<engine::Image>() : nullptr)
            art->sprite = on ? "lobby_btn_green" : "lobby_btn_dark";
    };
    show(soundStateText, "SOUND");
    show(vibrationStateText, "VIBRATE");
}

void DashBoardController::OnReceiveReferCode(const messages::ReferralCode& referral) {
    const std::string& code = referral.code;
    const std::string& link = referral.link;
    // Only the code is required. Returning here keeps the previous code and link together and
    // leaves the popup closed.
    if (code.empty()) {
        engine::log::Error("GRC : no referral code");
        return;
    }
    referLink = link;
    if (referCodeText) referCodeText->text = code;
    OpenLobbyPopup(referEarnBG, referEarnPopup);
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

// The type is ignored, so a link of any type leads to the join popup. It is only filled and shown
// here; no join request is sent from this method.
void DashBoardController::SetActionBasedOnDeepLinkType(const std::string& /*dataType*/,
                                                       const std::string& Code) {
    PlayWithFriendsController* friends = PlayWithFriendsController::Inst;
    if (!friends) return;
    if (friends->joinCodeInput) friends->joinCodeInput->SetText(Code);
    if (friends->JoinPopup) friends->JoinPopup->scale = engine::Vec3::One();
}

}  // namespace client
