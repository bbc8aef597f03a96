#pragma once

// DashBoardController: the lobby ("Dashboard"). Shows the user's coins, name and picture, starts
// the two game modes by asking for the entry-fee levels, sends the profile, refer-and-earn and
// power-shop requests, animates its panels, and turns an invite link's text into a pre-filled
// join of a private table.
//
// The link that opened the app (GS::GetDeepLinkData, the --link of the desktop program) is handed
// to ManagedDeepLinkData by the lobby itself, the first time it starts in a run: the join popup
// it fills lives on this screen, and a later return to the lobby must not open it again.

#include <string>

#include "client/net/messages/lobby.h"
#include "engine/component.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace client {

class IMGLoader;

class DashBoardController : public engine::Component {
  public:
    static DashBoardController* Inst;

    engine::Text* userChips = nullptr;
    engine::Text* userName = nullptr;
    IMGLoader* profilePicture = nullptr;
    engine::Node* connectingScreen = nullptr;
    // The refer-and-earn popup, filled from the server's "GRC" answer.
    engine::Node* referEarnBG = nullptr;
    engine::Node* referEarnPopup = nullptr;
    engine::Text* referCodeText = nullptr;
    std::string referLink;
    // The settings popup: sound and vibration, the stored "SOUND" and "VIBRATE".
    engine::Node* settingsBG = nullptr;
    engine::Node* settingsPopup = nullptr;
    engine::Text* soundStateText = nullptr;
    engine::Text* vibrationStateText = nullptr;

    // "UC" while the lobby shows.
    void updateChips();
    // The top bar's coins, name and picture from the global state.
    void ShowProfile();
    // "GETBOOT": appends the levels and opens the mode screen of the game type.
    void OnReceiveGetBoot(const messages::BootList& list);
    // "OnlineMulitPlayer", "PlayWithFriends", "Profile", "Setting", "ReferEarn", "PowerShop",
    // "AddCoins" (the "+" beside the coins), "ShareReferCode", "CloseReferEarn", "SettingSound",
    // "SettingVibration", "CloseSetting".
    void OnClickButtons(const std::string& btnName);
    void OpenPanelWithAnim(engine::Node* Panel);
    void ClosePanelWithAnim(engine::Node* Panel);
    void ManagedDeepLinkData(const std::string& deepLinkData);
    void SetActionBasedOnDeepLinkType(const std::string& dataType, const std::string& Code);

    // "GRC": the referral code and link; opens the refer-and-earn popup.
    void OnReceiveReferCode(const messages::ReferralCode& code);

    void ShowConnectingScreen();
    void HideConnectingScreen();

    // The deep link of this run has been handed over (tests reset it).
    static bool deepLinkHandled;

  protected:
    void ShowSettingStates();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

// A coin amount in the number's general text form: no grouping, "1500" or "12.5".
std::string ChipsText(double chips);

}  // namespace client
