#pragma once

// The table screen around the board: seat panels and the mapping from server seats to panels, the
// lists of seated panels and of all tokens, the entry-fee coin animation, prize and target display,
// dice power counters, the turn-skip and leave popups, the invite view of private tables, the sound
// and vibration toggles, the result screen, the capture rule and the way back to the lobby.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/net/messages/requests.h"
#include "client/net/messages/result.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace client {

class LudoPlayer;
class Players;

class GameManager : public engine::Component {
  public:
    using Json = nlohmann::ordered_json;

    static GameManager* Inst;

    std::vector<Players*> player_list;
    std::vector<Players*> ActivePlayerList;
    std::vector<LudoPlayer*> ALLKUKARIS;
    std::vector<messages::CaptureRecord> KillDataAll;
    int32_t KILL_Player_Index = 0;
    int32_t KILL_Kukari_Index = 0;
    // Templates of the world's registry, by name.
    std::string PlayerPref = "PlayerPref";
    std::string FootPrint = "FootPrint";
    std::string coinPrefab = "coinPrefab";

    engine::Node* exitPopUp = nullptr;
    engine::Node* turnSkipPopup = nullptr;
    engine::Node* timeOutUSer = nullptr;
    engine::Node* inviteScreen = nullptr;
    engine::Node* waitForOtherPlayer = nullptr;
    engine::Node* textCopy = nullptr;
    engine::Image* soundState = nullptr;
    engine::Image* vibrationState = nullptr;
    engine::Node *redPos = nullptr, *bluePos = nullptr, *yellowPos = nullptr, *greenPos = nullptr,
                 *targetPos = nullptr, *upperTarget = nullptr;
    std::vector<engine::Vec3> redPath, yellowPath, bluePath, greenPath, upperPath;
    engine::Node* diceCases = nullptr;
    engine::Text* entryFeeText = nullptr;
    engine::Node* PowerUpInformationPopup = nullptr;
    engine::Node* ResultScreen = nullptr;
    engine::Image* ResultTitle = nullptr;
    // At a table several people share (pass-and-play) the result names its winner instead.
    engine::Text* ResultWinner = nullptr;
    engine::Text* ResultScore = nullptr;
    engine::Text* ResultReward = nullptr;
    engine::Text *evenTxt = nullptr, *oddTxt = nullptr, *highTxt = nullptr, *lowTxt = nullptr;
    engine::Text* WinPrizeText = nullptr;
    engine::Text* TargetPointText = nullptr;
    engine::Node* WinPrizeObject = nullptr;
    engine::Node* TargetPointObject = nullptr;
    engine::Node* winTargetPopup = nullptr;
    engine::Node* winAnimation = nullptr;
    engine::Node* numberSequencePanel = nullptr;  // the dice-less screen's number strip panel
    // The game's result has come: a turn still running waits on nobody any more.
    bool gameEnded = false;

    // --- seats
    void Create_Player_List();
    void SetPlayerSeatIndex(int32_t ownSeat);
    Players* GetPlayerSetIndex(int32_t seat) const;
    int32_t getSeatIndexFromHomePlayerTokenColor(const std::string& color) const;

    // --- table display
    void updateWinPrizeTargetPoints();
    void setBootAnimation();
    void OpenWinPrizePopup();
    // The clean-up after a result: frees the pictures nothing on screen uses, and says so.
    void ReleaseUnusedPictures();
    void CloseWinPrizePopup();
    void showWinBootCollectObject() {}
    void updateDicePowerCounter(int32_t even, int32_t odd, int32_t high, int32_t low);
    void TurnSkipPopup();
    void showAlertOnTurnSkip();
    void OnReceiveWinnerevent(const messages::WinnerDeclared& result);
    void OpenPanelWithAnim(engine::Node* panel);
    void ClosePanelWithAnim(engine::Node* panel);
    void OpenButtonsWithAnim(engine::Node* button) { OpenPanelWithAnim(button); }
    void CloseButtonsWithAnim(engine::Node* button) { ClosePanelWithAnim(button); }

    // --- leave popup and settings
    void OpenLeaveScreen();
    void CloseLeaveScreen();
    void setSettingState();
    void onClickSoundButton();
    void onClickVibrationButton();

    // --- private-table invite view
    void setinvitePlayer();
    void openShareScreen();
    void closeInvitescreen();
    void closeShareScreen();
    void closeInvitebuttons();

    void onClickButtons(const std::string& name);

    // --- capture rule
    bool CanKill(LudoPlayer* mover);
    bool checkIfSameColorTokenInSamePlace(LudoPlayer* mover);

    // Leaves for another screen through the one switch routine.
    void LoadScene(const std::string& name);

    static std::string InviteShareText();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine CoinStream(engine::Node* start, double duration,
                               std::vector<engine::Vec3> path);
    engine::Routine WinnerRoutine(messages::WinnerDeclared result);
    engine::Routine TurnSkipRoutine();
    engine::Routine SceneRoutine(std::string name);
    void Toggle(const char* key, engine::Image* picture);
    engine::Node* ui_ = nullptr;
};

}  // namespace client
