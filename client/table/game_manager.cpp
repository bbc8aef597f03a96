/*
 * Holds the table screen together: Awake finds the panels, texts and seat panels by name and keeps
 * them for the methods here and for other table code, which comes in through Inst. Popups exist
 * from the start and are shown or hidden by scale, 1 or 0, some of them with a tween. Seat panels
 * keep their place in player_list while their SeatIndex is rotated to the own seat, so lookups go
 * by SeatIndex. Button taps arrive by name in onClickButtons, which opens panels, calls
 * table_services or leaves through LoadScene.
 */
#include "client/table/game_manager.h"

#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "client/core/server_value.h"
#include "client/services/sound_manager.h"
#include "client/table/ludo_player.h"
#include "client/table/number_cell_controller.h"
#include "client/table/players.h"
#include "client/table/table_routes.h"
#include "client/table/table_services.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

GameManager* GameManager::Inst = nullptr;

namespace {

// Null for a missing node as well as for a node without the component, so a screen that lacks a
// widget still loads; the methods that write to these pointers test them first.
template <typename T>
T* Widget(engine::World& w, const char* name) {
    engine::Node* n = w.FindNode(name);
    return n ? n->GetComponent<T>() : nullptr;
}

// Null is ignored here and in Hide, so the result of a lookup can be passed straight in.
void Show(engine::Node* n) {
    if (n) n->scale = {1, 1, 1};
}

void Hide(engine::Node* n) {
    if (n) n->scale = {0, 0, 0};
}

// A missing node does not count as hidden: the "Information" button then takes its hide branch,
// which does nothing.
bool Hidden(engine::Node* n) {
    return n && n->scale.x == 0;
}

// Zero and negative counts both read "0x"; 3 reads "3x".
std::string CountText(int32_t n) {
    return n <= 0 ? "0x" : std::to_string(n) + "x";
}

}  // namespace

void GameManager::Awake() {
    Inst = this;
    RegisterTableRoutes();
    engine::World& w = world();
    player_list.clear();
    ActivePlayerList.clear();
    // At most four children are taken, in order. One without a Players component is skipped, and
    // those after it move up a place in player_list.
    if (engine::Node* all = w.FindNode("AllPlayer"))
        for (size_t i = 0; i < 4 && i < all->ChildCount(); ++i)
            if (auto* p = all->Child(i)->GetComponent<Players>()) player_list.push_back(p);
    // Needs the list filled above, as it numbers the seats by list position.
    Create_Player_List();
    exitPopUp = w.FindNode("ExitToLobby");
    turnSkipPopup = w.FindNode("TurnSkip");
    inviteScreen = w.FindNode("InviteFriendsScreen");
    timeOutUSer = w.FindNode("timeOutUSer");
    waitForOtherPlayer = w.FindNode("waitForOtherPlayer");
    textCopy = w.FindNode("textCopy");
    soundState = Widget<engine::Image>(w, "soundState");
    vibrationState = Widget<engine::Image>(w, "vibrationState");
    redPos = w.FindNode("redPos");
    bluePos = w.FindNode("bluePos");
    yellowPos = w.FindNode("yellowPos");
    greenPos = w.FindNode("greenPos");
    targetPos = w.FindNode("targetPos");
    upperTarget = w.FindNode("upperTarget");
    diceCases = w.FindNode("diceCases");
    entryFeeText = Widget<engine::Text>(w, "entryFeeText");
    PowerUpInformationPopup = w.FindNode("PowerUpInformationPopup");
    ResultScreen = w.FindNode("ResultScreen");
    ResultTitle = Widget<engine::Image>(w, "ResultTitle");
    ResultWinner = Widget<engine::Text>(w, "ResultWinner");
    ResultScore = Widget<engine::Text>(w, "ResultScore");
    ResultReward = Widget<engine::Text>(w, "ResultReward");
    evenTxt = Widget<engine::Text>(w, "evenTxt");
    oddTxt = Widget<engine::Text>(w, "oddTxt");
    highTxt = Widget<engine::Text>(w, "highTxt");
    lowTxt = Widget<engine::Text>(w, "lowTxt");
    WinPrizeText = Widget<engine::Text>(w, "WinPrizeText");
    TargetPointText = Widget<engine::Text>(w, "TargetPointText");
    WinPrizeObject = w.FindNode("WinPrizeObject");
    TargetPointObject = w.FindNode("TargetPointObject");
    winTargetPopup = w.FindNode("winTargetPopup");
    winAnimation = w.FindNode("winAnimation");
    numberSequencePanel = w.FindNode("numberSequencePanel");
    ui_ = w.FindNode("UI");
}

void GameManager::Start() {
    platform::SetNeverSleep(true);
    Hide(winAnimation);
}

void GameManager::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

// --- seats

void GameManager::Create_Player_List() {
    for (size_t i = 0; i < player_list.size(); ++i) {
        // A provisional seat, equal to the list position, which holds until SetPlayerSeatIndex
        // rotates it.
        player_list[i]->SeatIndex = static_cast<int32_t>(i);
        player_list[i]->PlayerID.clear();
    }
}

// Gives the first panel the own seat and the following panels the next seats in turn. With four
// panels and ownSeat 2 they become 2, 3, 0 and 1. The single subtraction wraps correctly only for
// an ownSeat from 0 to n - 1.
void GameManager::SetPlayerSeatIndex(int32_t ownSeat) {
    int32_t n = static_cast<int32_t>(player_list.size());
    for (int32_t i = 0; i < n; ++i) {
        int32_t s = i + ownSeat;
        if (s >= n) s -= n;
        player_list[i]->SeatIndex = s;
    }
}

// Null when no panel has the seat, so callers must test the result. Should two panels carry the
// same seat, the later one is returned.
Players* GameManager::GetPlayerSetIndex(int32_t seat) const {
    Players* found = nullptr;
    for (Players* p : player_list)
        if (p->SeatIndex == seat) found = p;
    return found;
}

// Gives -1 when no panel has that colour, and the later panel's seat when two share it.
int32_t GameManager::getSeatIndexFromHomePlayerTokenColor(const std::string& color) const {
    int32_t seat = -1;
    for (Players* p : player_list)
        if (p->tokenColor == color) seat = p->SeatIndex;
    return seat;
}

// --- table display

void GameManager::updateWinPrizeTargetPoints() {
    GS* gs = GS::Inst;
    if (!gs) return;
    if (TargetPointText) TargetPointText->text = gs->gameinfo.winScoreValue;
    int32_t seats = 0;
    // The seat count arrives as text. If it does not parse, the error is logged, seats stays 0 and
    // the prize reads "0"; both displays are still shown.
    try {
        seats = ParseInt32(gs->gameinfo.maxPlayer);
    } catch (const std::exception& e) {
        engine::log::Error("updateWinPrizeTargetPoints : {}", e.what());
    }
    // Fee and seat count come from the server: their product is taken in 64 bits.
    if (WinPrizeText)
        WinPrizeText->text = std::to_string(int64_t{gs->bootData.bootValue} * int64_t{seats});
    Show(WinPrizeObject);
    Show(TargetPointObject);
}

void GameManager::OpenWinPrizePopup() {
    Show(winTargetPopup);
    // Opened this way, the popup closes by itself after 1.8 seconds; the "OpenTargetPoint" button
    // shows the same popup without starting a timer.
    Invoke(1.8, [this] { CloseWinPrizePopup(); });
}

void GameManager::CloseWinPrizePopup() {
    Hide(winTargetPopup);
}

void GameManager::updateDicePowerCounter(int32_t even, int32_t odd, int32_t high, int32_t low) {
    if (evenTxt) evenTxt->text = CountText(even);
    if (oddTxt) oddTxt->text = CountText(odd);
    if (highTxt) highTxt->text = CountText(high);
    if (lowTxt) lowTxt->text = CountText(low);
}

void GameManager::TurnSkipPopup() {
    StartRoutine(TurnSkipRoutine());
}

engine::Routine GameManager::TurnSkipRoutine() {
    OpenPanelWithAnim(turnSkipPopup);
    co_await engine::Seconds(2);
    ClosePanelWithAnim(turnSkipPopup);
}

void GameManager::showAlertOnTurnSkip() {
    table_services::CloseLoadingScreen();
    table_services::ShowAlert("You\u2019ll get kicked out after next turn skip");
}

void GameManager::OpenPanelWithAnim(engine::Node* panel) {
    if (!panel) return;
    // Grows from whatever scale the panel has now, so a panel already at 1 has no distance to
    // cover.
    world().tweens().Scale(panel, {1, 1, 1}, 0.3).SetDelay(0.2).SetEase(engine::Ease::Spring);
}

void GameManager::ClosePanelWithAnim(engine::Node* panel) {
    if (!panel) return;
    world().tweens().Scale(panel, {0, 0, 0}, 0.1).SetEase(engine::Ease::InBack);
}

// --- leave popup and settings

void GameManager::OpenLeaveScreen() {
    // The switches are refreshed before the popup appears, so it opens with the stored settings
    // and not with the pictures of an earlier visit.
    setSettingState();
    Show(exitPopUp);
}

void GameManager::CloseLeaveScreen() {
    Hide(exitPopUp);
}

void GameManager::setSettingState() {
    auto* prefs = engine::Settings::Current();
    // A key that was never stored, or no settings at all, shows as off.
    auto state = [&](const char* key) {
        return table_services::SetBackUISprite(prefs && prefs->GetInt(key, 0) == 1 ? "toggle_on"
                                                                                   : "toggle_off");
    };
    if (soundState) soundState->sprite = state("SOUND");
    if (vibrationState) vibrationState->sprite = state("VIBRATE");
}

void GameManager::Toggle(const char* key, engine::Image* picture) {
    auto* prefs = engine::Settings::Current();
    // Without settings the picture is left as it is too, so it never shows a state that was not
    // stored.
    if (!prefs) return;
    // Read before the write below: the picture gets the opposite of the old state, which is the
    // value then stored. Only 0 or 1 is written, and setSettingState takes 1 as on.
    bool wasOn = prefs->GetInt(key, 0) != 0;
    if (picture)
        picture->sprite = table_services::SetBackUISprite(wasOn ? "toggle_off" : "toggle_on");
    prefs->SetInt(key, wasOn ? 0 : 1);
}

void GameManager::onClickSoundButton() {
    Toggle("SOUND", soundState);
}

void GameManager::onClickVibrationButton() {
    Toggle("VIBRATE", vibrationState);
}

// --- invite view

void GameManager::setinvitePlayer() {
    GS* gs = GS::Inst;
    // With two players just the panel at position 2 is shown here, the one two places on from the
    // own panel at position 0. Any other table size, or no GS, shows every panel.
    if (gs && gs->MaxPlayer == 2) {
        if (player_list.size() > 2) Show(player_list[2]->node());
    } else {
        for (Players* p : player_list) Show(p->node());
    }
    Show(waitForOtherPlayer);
    Hide(textCopy);
    if (engine::Node* code = world().FindNode("CodeBG"))
        if (code->ChildCount() > 0)
            if (auto* t = code->Child(0)->GetComponent<engine::Text>())
                t->text = gs ? gs->inviteRoomCode : "";
    // InviteBG and ShareBG take turns on the same inviteScreen, so each opening method hides the
    // other one.
    Show(inviteScreen);
    Show(world().FindNode("InviteBG"));
    Hide(world().FindNode("ShareBG"));
}

void GameManager::openShareScreen() {
    Show(inviteScreen);
    Show(world().FindNode("ShareBG"));
    Hide(world().FindNode("InviteBG"));
}

void GameManager::closeInvitescreen() {
    Hide(world().FindNode("InviteBG"));
    Hide(inviteScreen);
}

void GameManager::closeShareScreen() {
    Hide(inviteScreen);
    Hide(world().FindNode("ShareBG"));
}

// Clears the waiting notice and both views at once, whichever of them was open.
void GameManager::closeInvitebuttons() {
    Hide(waitForOtherPlayer);
    Hide(inviteScreen);
    Hide(world().FindNode("ShareBG"));
    Hide(world().FindNode("InviteBG"));
}

// Without GS the code is left blank. The link is not part of this text: both share buttons pass it
// as a separate argument.
std::string GameManager::InviteShareText() {
    std::string code = GS::Inst ? GS::Inst->inviteRoomCode : "";
    return "Get Ready and Join me on Quillex. Let the Ludo Rounds Begin. Your code is: " + code +
           ". Click here to join and play  ";
}

// --- buttons

void GameManager::onClickButtons(const std::string& name) {
    // Played before the name is looked at, so a button whose name matches no branch still clicks
    // but does nothing else.
    SoundManager::Play(&SoundManager::ButtonClick);
    GS* gs = GS::Inst;
    if (name == "exit") {
        OpenLeaveScreen();
    } else if (name == "exitNo") {
        CloseLeaveScreen();
    } else if (name == "exitYes") {
        // The leave message is sent before the switch to the dashboard begins. The timeout exit
        // below goes to the same screen without sending it.
        table_services::SEND_LT_DATA();
        engine::log::Info("Load DashBoard scene from playing --:: ");
        table_services::OpenLoadingScreen("Please wait..");
        LoadScene("Dashboard");
    } else if (name == "exittimrOutUser") {
        engine::log::Info("Load DashBoard scene from playing when timeout --:: ");
        table_services::OpenLoadingScreen("Please wait..");
        LoadScene("Dashboard");
    } else if (name == "refresh") {
        table_services::OpenLoadingScreen("Reconnecting..");
        engine::log::Info("Click On Refresh --::");
        table_services::SEND_RJT_DATA(gs ? gs->userinfo.ID : "", "normal", true);
    } else if (name == "network") {
        table_services::QuitApplication();
    } else if (name == "Sound") {
        onClickSoundButton();
    } else if (name == "Vibration") {
        onClickVibrationButton();
    } else if (name == "OpenPowerUp") {
        Show(PowerUpInformationPopup);
    } else if (name == "ClosePowerUp") {
        Hide(PowerUpInformationPopup);
    } else if (name == "OpenTargetPoint") {
        Show(winTargetPopup);
    } else if (name == "CloseTargetPoint") {
        CloseWinPrizePopup();
    } else if (name == "Information") {
        if (Hidden(numberSequencePanel)) {
            // The content position is reset while the panel is still hidden, so the player does
            // not see it jump.
            if (NumberCellController::Inst) NumberCellController::Inst->resetContentPosition();
            Show(numberSequencePanel);
        } else {
            Hide(numberSequencePanel);
        }
    } else if (name == "closeInformation") {
        Hide(numberSequencePanel);
    } else if (name == "Invite") {
        // This order matters: closeInvitescreen hides inviteScreen and openShareScreen shows it
        // again. The other way round the share view would end up hidden.
        closeInvitescreen();
        openShareScreen();
    } else if (name == "CopyInviteCode") {
        // Taken from the label on screen, so what is copied is what the player sees; without that
        // label an empty text is copied.
        std::string code;
        if (engine::Node* c = world().FindNode("CodeBG"); c && c->ChildCount() > 0)
            if (auto* t = c->Child(0)->GetComponent<engine::Text>()) code = t->text;
        table_services::CopyToClipboard(code);
        table_services::ShowToast();
    } else if (name == "Defaultshare") {
        table_services::Share(InviteShareText(), gs ? gs->playWithFriendShareInviteLink : "");
    } else if (name == "WatsappShare") {
        table_services::WhatsAppShare(InviteShareText(),
                                      gs ? gs->playWithFriendShareInviteLink : "");
    }
}

// --- scene switch

void GameManager::LoadScene(const std::string& name) {
    StartRoutine(SceneRoutine(name));
}

// The name is taken by value because the routine reads it after two waits, when the caller's
// string may be gone. Callers put up the loading screen first, which stands while unused assets
// are released and the 0.1 seconds pass.
engine::Routine GameManager::SceneRoutine(std::string name) {
    co_await engine::ReleaseUnusedAssets();
    co_await engine::Seconds(0.1);
    world().LoadScreen(name);
}

}  // namespace client
