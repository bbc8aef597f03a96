/*
 * Builds the lobby's node tree in code and connects its widgets to their controllers. The Build
 * functions add a controller component or take the dashboard's, store the nodes and texts it will
 * change later in its public fields, and give the buttons handlers that mostly forward the tapped
 * node's name to it. Node names therefore act as commands and as lookup paths, so renaming one
 * affects the controllers and the local game code too. The order of building matters: later
 * siblings are drawn over earlier ones, and some steps look up nodes made before them.
 */
#include "client/lobby/lobby_screens.h"

#include "client/core/config_server.h"
#include "client/lobby/daily_reward_popup.h"
#include "client/lobby/dashboard_controller.h"
#include "client/lobby/leaderboard_popup.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_routes.h"
#include "client/lobby/lobby_widgets.h"
#include "client/lobby/local_game_controller.h"
#include "client/lobby/play_online_controller.h"
#include "client/lobby/play_with_friends_controller.h"
#include "client/lobby/profile_controller.h"
#include "client/lobby/profile_progress.h"
#include "client/services/branch_configuration.h"
#include "client/services/img_loader.h"
#include "client/services/load_images.h"
#include "client/services/notification_channels.h"
#include "client/services/sound_manager.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "rules/how_to_play.h"

namespace client {

using engine::Color;
using engine::Node;
using engine::Vec3;
using namespace lobby_ui;

namespace {

const Color kDim = Color::Hex("#0b0a2acc");
const Color kInk = Color::Hex("#3b2a6b");
const Color kGold = Color::Hex("#ffd34d");

// Things are hidden here by a scale of zero instead of being removed, so the pointers kept by the
// controllers stay good while a popup is closed.
constexpr Vec3 kHidden{0, 0, 0};

// Entry fee and the two prizes, as both mode screens show them.
void AddFeeRow(Node& panel, float y, engine::Text*& entry, engine::Text*& two,
               engine::Text*& four) {
    // The whole row is placed relative to y. Play Online passes -10, which puts the label at 20
    // and the coin at -40; Play with Friends passes 20.
    AddImage(panel, "EntryBox", "lobby_fee_box", {760, 150}, {0, y, 0});
    AddText(panel, "EntryLabel", "Entry Fee", 36, {-200, y + 30, 0}, {300, 50}, kInk, true);
    AddImage(panel, "EntryCoin", "lobby_coin", {70, 70}, {-250, y - 30, 0});
    // The three text parameters are references to the controller's own fields, so these
    // assignments give it the texts to rewrite; the zeros are starting values.
    entry = AddText(panel, "entryAmountText", "0", 54, {-120, y - 28, 0}, {200, 70}, kInk, true);
    AddImage(panel, "TwoTrophy", "lobby_trophy", {70, 70}, {90, y, 0});
    two = AddText(panel, "twoWinText", "win \n0", 34, {180, y, 0}, {140, 110}, kInk, true);
    AddImage(panel, "FourTrophy", "lobby_trophy", {70, 70}, {260, y, 0});
    four = AddText(panel, "fourPlayerText", "win \n0", 34, {340, y, 0}, {140, 110}, kInk, true);
}

// Each mode screen gets its own copy of the rules popup, and the two node references write it into
// that screen's controller. closeName becomes the button's node name and so the string onClose
// receives: Play Online routes it through OnClickButton, while Play with Friends ignores it and
// closes the popup directly.
void AddRules(Node& parent, engine::Node*& rulesBg, engine::Node*& rulesPopup,
              std::function<void(const std::string&)> onClose, const std::string& closeName) {
    auto [bg, panel] =
        AddPopup(parent, "PlayingRulesPopupBG", "PlayingRulesPopup", "lobby_panel", {900, 1100});
    rulesBg = bg;
    rulesPopup = panel;
    // Title, text and button are children of the panel, so they grow and shrink with it.
    AddText(*panel, "Title", "How to play", 60, {0, 440, 0}, {800, 90}, Color::White(), true);
    // The text is the rules library's own: it says the game that is played.
    AddText(*panel, "Rules", rules::HowToPlay(), 30, {0, -40, 0}, {780, 700}, kInk);
    AddButton(*panel, closeName, "lobby_btn_green", {420, 130}, {0, -450, 0}, std::move(onClose),
              "Got it!");
}

// The screen node has no picture of its own. It carries the controller, and the backdrop and panel
// under it stay at scale zero until the controller opens them.
void BuildPlayOnline(Node& canvas) {
    Node* screen = canvas.AddChild("PlayOnlineCotroller");
    auto* c = screen->AddComponent<PlayOnlineCotroller>();
    // The handler keeps a plain pointer to the component, which sits on an ancestor of the buttons
    // in the same tree. Buttons moved out of this screen could outlive it.
    auto click = [c](const std::string& n) { c->OnClickButton(n); };
    auto [bg, popup] = AddPopup(*screen, "bg", "popup", "lobby_panel", {920, 1180});
    c->bg = bg;
    c->popup = popup;
    AddText(*popup, "Title", "Play Online", 64, {0, 478, 0}, {800, 90}, Color::White(), true);
    // Closing calls CloseScreen directly, so this button's name does not pass through
    // OnClickButton.
    AddButton(*popup, "ClosePlayOnline", "lobby_close", {100, 100}, {400, 540, 0},
              [c](const std::string&) { c->CloseScreen(); });
    AddImage(*popup, "Globe", "lobby_globe", {300, 300}, {0, 230, 0});
    AddFeeRow(*popup, -10, c->entryAmountText, c->twoWinText, c->fourPlayerText);
    AddText(*popup, "Prizes", "Prize for 1 vs 1  ·  Prize for 4 players", 30, {0, -115, 0},
            {800, 50}, kInk);
    AddButton(*popup, "1vs1", "lobby_btn_green", {400, 130}, {-210, -230, 0}, click, "1 vs 1", 52);
    AddButton(*popup, "4Player", "lobby_btn_blue", {400, 130}, {210, -230, 0}, click, "4 Players",
              52);
    // The dice-less choice: a frame behind the button shows it selected, a line names its rule.
    engine::Image* selected =
        AddImage(*popup, "diceLessSelected", "lobby_btn_orange", {384, 110}, {-210, -355, 0});
    // The frame is 384 by 110 and the button over it 360 by 88, so 12 units show at each side and
    // 11 above and below. It has to be added before the button to lie behind it.
    selected->node()->scale = {0, 0, 0};
    c->diceLessSelected = selected->node();
    AddButton(*popup, "DiceLess", "lobby_btn_purple", {360, 88}, {-210, -355, 0}, click, "DiceLess",
              40);
    // Beside it, the quick game: to 100 points, 20 s turns.
    engine::Image* quickOn =
        AddImage(*popup, "quickSelected", "lobby_btn_orange", {384, 110}, {210, -355, 0});
    // A node of its own, apart from the dice-less frame, so that the two choices can be marked
    // separately.
    quickOn->node()->scale = {0, 0, 0};
    c->quickSelected = quickOn->node();
    AddButton(*popup, "Quick", "lobby_btn_purple", {360, 88}, {210, -355, 0}, click, "Quick", 40);
    engine::Text* rule =
        AddText(*popup, "diceLessRule", "No dice: each turn moves by the next number shown.", 28,
                {0, -437, 0}, {860, 44}, kInk);
    // Even hidden, the line has its place reserved: 44 high around -437, it runs from -415 to
    // -459, between the selection frames ending at -410 and the rules button starting at -480.
    rule->node()->scale = {0, 0, 0};
    c->diceLessRule = rule->node();
    AddButton(*popup, "OpenRulesPopup", "lobby_btn_orange", {320, 90}, {0, -525, 0}, click,
              "How to play", 38);
    // Added to the screen after the popup and not inside it, so the rules draw over the panel and
    // do not take on its scale.
    AddRules(*screen, c->PlayingRulesPopupBG, c->PlayingRulesPopup, click, "CloseRulesPopup");
}

// This screen holds four popups: the main one, invite, join and rules. They are siblings created
// in that order, so the later three appear over the main panel, and the one controller opens and
// closes them through the pointers stored here.
void BuildPlayWithFriends(Node& canvas) {
    Node* screen = canvas.AddChild("PlayWithFriendsController");
    auto* c = screen->AddComponent<PlayWithFriendsController>();
    auto click = [c](const std::string& n) { c->OnClickButton(n); };
    auto [bg, popup] = AddPopup(*screen, "bg", "popup", "lobby_panel", {920, 1180});
    c->bg = bg;
    c->popup = popup;
    AddText(*popup, "Title", "Play with Friends", 60, {0, 478, 0}, {800, 90}, Color::White(), true);
    AddButton(*popup, "ClosePlayWithFriends", "lobby_close", {100, 100}, {400, 540, 0},
              [c](const std::string&) { c->CloseScreen(); });
    AddImage(*popup, "Friends", "lobby_friends", {340, 260}, {0, 250, 0});
    AddFeeRow(*popup, 20, c->entryAmountText, c->twoWinText, c->fourPlayerText);
    AddText(*popup, "CreateLabel", "Create a private room", 36, {-150, -110, 0}, {500, 50}, kInk,
            true);
    engine::Image* quickOn =
        AddImage(*popup, "quickSelected", "lobby_btn_orange", {230, 80}, {250, -110, 0});
    // The same kind of selection frame as in Play Online, smaller: 230 by 80 behind 210 by 64
    // leaves a rim of 10 at the sides and 8 above and below.
    quickOn->node()->scale = {0, 0, 0};
    c->quickSelected = quickOn->node();
    AddButton(*popup, "Quick", "lobby_btn_purple", {210, 64}, {250, -110, 0}, click, "Quick", 34);
    AddButton(*popup, "twoPlayer", "lobby_btn_green", {400, 130}, {-210, -215, 0}, click,
              "2 Players");
    AddButton(*popup, "fourPlayer", "lobby_btn_blue", {400, 130}, {210, -215, 0}, click,
              "4 Players");
    AddButton(*popup, "Join", "lobby_btn_orange", {600, 130}, {0, -365, 0}, click,
              "Join with a code");
    AddButton(*popup, "OpenRulesPopup", "lobby_btn_purple", {300, 90}, {0, -490, 0}, click,
              "How to play", 34);

    // Invite: the drawn code, create and share.
    auto [inviteBg, invite] =
        AddPopup(*screen, "InvitePopupBG", "InvitePopup", "lobby_panel_small", {880, 900});
    c->InvitePopupBG = inviteBg;
    c->InvitePopup = invite;
    AddText(*invite, "Title", "Your Room Code", 56, {0, 355, 0}, {760, 80}, Color::White(), true);
    AddButton(*invite, "CloseShareInvite", "lobby_close", {100, 100}, {380, 400, 0}, click);
    AddImage(*invite, "CodeBox", "lobby_code_box", {620, 170}, {0, 150, 0});
    // This text shows the code being given out. The code a joining player types is in
    // joinCodeInput, on the other popup.
    c->joinCodeText = AddText(*invite, "joinCodeText", "", 96, {0, 150, 0}, {600, 140}, kInk, true);
    AddText(*invite, "Hint", "Share the code with your friends,\nthen create the room.", 34,
            {0, -10, 0}, {760, 100}, kInk);
    AddButton(*invite, "createRoom", "lobby_btn_green", {560, 130}, {0, -160, 0}, click,
              "Create Room");
    AddButton(*invite, "Share", "lobby_btn_blue", {560, 130}, {0, -310, 0}, click, "Share Code");

    // Join: type a friend's code.
    auto [joinBg, join] =
        AddPopup(*screen, "JoinPopupBG", "JoinPopup", "lobby_panel_small", {880, 900});
    c->JoinPopupBG = joinBg;
    c->JoinPopup = join;
    AddText(*join, "Title", "Join a Room", 56, {0, 355, 0}, {760, 80}, Color::White(), true);
    AddButton(*join, "CloseJoinGame", "lobby_close", {100, 100}, {380, 400, 0}, click);
    AddText(*join, "Hint", "Enter the code your friend shared", 36, {0, 200, 0}, {760, 60}, kInk);
    Node* inputNode =
        AddImage(*join, "joinCodeInput", "lobby_input", {620, 140}, {0, 70, 0})->node();
    // The input shares its node with the box picture. Its 600 by 130 area inside the 620 by 140
    // picture leaves a margin of 10 at the sides and 5 above and below.
    auto* input = inputNode->AddComponent<engine::TextInput>();
    input->placeholder = "ROOM CODE";
    // A longer code could not be typed in full, so this limit has to follow the length of the room
    // codes.
    input->characterLimit = 5;
    input->size = {600, 130};
    input->fontSize = 72;
    input->textColor = kInk;
    // Both handlers drop the text they are given; the controller has the input itself through
    // joinCodeInput.
    input->onValueChanged = [c](const std::string&) { c->OnUpdateInputField(); };
    input->onEndEdit = [c](const std::string&) { c->OnEndEditInputField(); };
    c->joinCodeInput = input;
    Node* alert = AddImage(*join, "alertText", "lobby_alert", {700, 90}, {0, -60, 0})->node();
    // The message text is a child of this box, so scaling the box hides or shows both together.
    alert->scale = kHidden;
    c->alertText = alert;
    c->errorText = AddText(*alert, "errorText", "Please enter the room code", 32, {0, 0, 0},
                           {680, 80}, Color::White(), true);
    AddButton(*join, "joinRoom", "lobby_btn_green", {560, 130}, {0, -250, 0}, click, "Join Room");

    // The close handler captures the controller, not the two nodes, and reads the fields when
    // tapped. It is created before AddRules has filled them, so capturing their values here would
    // keep the old ones.
    AddRules(
        *screen, c->PlayingRulesPopupBG, c->PlayingRulesPopup,
        [c](const std::string&) { CloseLobbyPopup(c->PlayingRulesPopupBG, c->PlayingRulesPopup); },
        "CloseFriendsRules");
}

void BuildProfile(Node& canvas) {
    Node* screen = canvas.AddChild("ProfileController");
    auto* c = screen->AddComponent<ProfileController>();
    auto click = [c](const std::string& n) { c->OnClickButton(n); };
    auto [bg, popup] = AddPopup(*screen, "bg", "popup", "lobby_panel", {900, 1320});
    c->bg = bg;
    c->popup = popup;
    AddText(*popup, "Title", "Profile", 60, {0, 570, 0}, {760, 80}, Color::White(), true);
    AddButton(*popup, "CloseScreen", "lobby_close", {100, 100}, {390, 610, 0}, click);
    AddImage(*popup, "Frame", "lobby_avatar_frame", {260, 260}, {0, 360, 0});
    auto* pic =
        AddImage(*popup, "popup_profileImg", "lobby_avatar_default", {220, 220}, {0, 360, 0});
    // The loader sits beside an Image that already has a default sprite, so the frame is not empty
    // before a picture has been loaded.
    c->popup_profileImg = pic->node()->AddComponent<IMGLoader>();
    c->uNameText = AddText(*popup, "uNameText", "", 52, {0, 180, 0}, {760, 80}, kInk, true);
    // AddOfflineProfile finds this button again by the path ProfileController/popup and then
    // GoogleLogin. If one of these names changes here, the offline handling of the button is
    // silently skipped.
    Node* google = AddButton(*popup, "GoogleLogin", "lobby_btn_google", {600, 120}, {0, -350, 0},
                             click, "Link Google account", 38)
                       ->node();
    ProfileProgress::Build(canvas, *popup);
    // The label sits clear of the "G" badge at the button's left end.
    if (Node* label = google->FindPath("Label")) {
        // The button runs from -300 to 300. A label 470 wide around 45 covers -190 to 280, which
        // leaves 110 units for the badge on the left and 20 on the right.
        label->position = {45, 4, 0};
        label->GetComponent<engine::Text>()->size = {470, 110};
    }
    // Apple's sign-in exists only on Apple's phones.
    if (Config_Server::Inst && Config_Server::Inst->IsIPhone())
        AddButton(*popup, "AppleLogin", "lobby_btn_dark", {600, 120}, {0, -480, 0}, click,
                  "Sign in with Apple", 40);
}

// Refer & Earn and Settings have no controller of their own. Their nodes hang directly on the
// canvas, and their pointers and taps belong to the DashBoardController.
void BuildReferEarn(Node& canvas, DashBoardController& dash) {
    auto click = [&dash](const std::string& n) { dash.OnClickButtons(n); };
    auto [bg, popup] =
        AddPopup(canvas, "referEarnBG", "referEarnPopup", "lobby_panel_small", {880, 900});
    dash.referEarnBG = bg;
    dash.referEarnPopup = popup;
    AddText(*popup, "Title", "Refer & Earn", 56, {0, 355, 0}, {760, 80}, Color::White(), true);
    AddButton(*popup, "CloseReferEarn", "lobby_close", {100, 100}, {380, 400, 0}, click);
    AddText(*popup, "Hint", "Invite your friends with your own code", 36, {0, 200, 0}, {760, 60},
            kInk);
    AddImage(*popup, "CodeBox", "lobby_code_box", {620, 170}, {0, 60, 0});
    dash.referCodeText =
        AddText(*popup, "referCodeText", "", 80, {0, 60, 0}, {600, 140}, kInk, true);
    AddButton(*popup, "ShareReferCode", "lobby_btn_blue", {560, 130}, {0, -160, 0}, click,
              "Share Code");
}

void BuildSettings(Node& canvas, DashBoardController& dash) {
    auto click = [&dash](const std::string& n) { dash.OnClickButtons(n); };
    auto [bg, popup] =
        AddPopup(canvas, "settingsBG", "settingsPopup", "lobby_panel_small", {880, 900});
    dash.settingsBG = bg;
    dash.settingsPopup = popup;
    AddText(*popup, "Title", "Settings", 56, {0, 355, 0}, {760, 80}, Color::White(), true);
    AddButton(*popup, "CloseSetting", "lobby_close", {100, 100}, {380, 400, 0}, click);
    // Makes one settings line and returns the text inside its button, which the controller needs
    // to show the state. For "SettingSound" the caption becomes "SettingSoundLabel", while the
    // button's own text is its child "Label".
    auto row = [&](const char* label, const char* button, float y) {
        AddText(*popup, std::string(button) + "Label", label, 48, {-150, y, 0}, {400, 80}, kInk,
                true);
        engine::Button* b =
            AddButton(*popup, button, "lobby_btn_green", {260, 120}, {200, y, 0}, click, "OFF");
        // The lookup relies on the "OFF" passed above: AddButton creates the "Label" child only
        // for a label that is not empty, and the result is used here without a null check.
        return b->node()->FindPath("Label")->GetComponent<engine::Text>();
    };
    dash.soundStateText = row("Sound", "SettingSound", 130);
    dash.vibrationStateText = row("Vibration", "SettingVibration", -60);
}

// The rectangle covers the whole canvas and takes taps, so the lobby cannot be used while it is
// shown. A search that ends without a table must therefore hide it, as the lobby routes do for a
// refused request and for maintenance.
void BuildConnecting(Node& canvas, DashBoardController& dash) {
    Node* screen = AddRect(canvas, "connectingScreen", kDim,
                           {engine::Canvas::kWidth, engine::Canvas::kHeight}, {0, 0, 0})
                       ->node();
    screen->scale = kHidden;
    Node* spinner = AddImage(*screen, "Spinner", "lobby_spinner", {180, 180}, {0, 80, 0})->node();
    auto* anim = spinner->AddComponent<engine::AnimationPlayer>();
    engine::AnimationState spin;
    spin.loop = true;
    // One full turn in 1.2 s at constant scale. The end angle of -360 looks the same as the start
    // angle of 0, so the loop repeats without a visible jump.
    spin.keys = {{0, {1, 1, 1}, {0, 0, 0}}, {1.2f, {1, 1, 1}, {0, 0, -360}}};
    anim->states["Spin"] = spin;
    // Play refers to the state by name, so the state has to be stored first. The animation is
    // started here, while the screen is still hidden.
    anim->Play("Spin");
    AddText(*screen, "ConnectingText", "Finding players...", 52, {0, -100, 0}, {900, 80},
            Color::White(), true);
    dash.connectingScreen = screen;
}

}  // namespace

void BuildDashboardScreen(Node& root) {
    // Also called when the start-up screen loads, so it has to cope with being called again.
    CreateImageServices(root.world());
    Node* canvas = root.AddChild("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // Added before its widgets so that the handlers can capture it. Its fields are filled as the
    // function goes on, so the component must not count on them while it is being added.
    auto* dash = canvas->AddComponent<DashBoardController>();
    auto click = [dash](const std::string& n) { dash->OnClickButtons(n); };

    AddImage(*canvas, "Background", "lobby_bg", {engine::Canvas::kWidth, engine::Canvas::kHeight},
             {0, 0, 0});
    AddImage(*canvas, "TopBar", "lobby_topbar", {1080, 230}, {0, 845, 0});

    // The avatar opens the profile (and asks the server for the profile data).
    Node* avatar =
        AddButton(*canvas, "Profile", "lobby_avatar_frame", {170, 170}, {-430, 845, 0}, {})->node();
    // The avatar button has an empty handler for now; the real one is set near the end, after the
    // profile popup has been built.
    auto* pic = AddImage(*avatar, "profilePicture", "lobby_avatar_default", {140, 140}, {0, 0, 0});
    dash->profilePicture = pic->node()->AddComponent<IMGLoader>();
    dash->userName =
        AddText(*canvas, "userName", "", 44, {-130, 885, 0}, {420, 60}, Color::White(), true);
    // With left alignment the name starts at the box's left edge: 420 wide around -130 gives -340,
    // just right of the avatar frame, which ends at -345.
    dash->userName->align = engine::TextAlign::Left;
    // The box is 330 wide around -150 and ends at x 15. The transparent AddCoins square, 90 wide
    // around -30, covers -75 to 15, so the two have to be moved together.
    AddImage(*canvas, "ChipsBox", "lobby_chip_box", {330, 80}, {-150, 810, 0});
    // The "+" at the box's right end opens the buy-coins popup.
    AddRect(*canvas, "AddCoins", Color::Hex("#00000000"), {90, 90}, {-30, 810, 0})
        ->node()
        ->AddComponent<engine::Button>()
        ->onClick = click;
    AddImage(*canvas, "ChipsCoin", "lobby_coin", {76, 76}, {-290, 810, 0});
    dash->userChips =
        AddText(*canvas, "userChips", "0", 42, {-130, 810, 0}, {250, 60}, kGold, true);
    AddButton(*canvas, "PowerShop", "lobby_shop", {120, 120}, {300, 845, 0}, click);
    AddButton(*canvas, "Setting", "lobby_gear", {120, 120}, {440, 845, 0}, click);
    // This week's leaderboard (its popup is built with the others, over the lobby).
    AddButton(*canvas, "OpenLeaderboard", "lobby_trophy", {110, 110}, {160, 845, 0},
              [](const std::string& n) {
                  // The popup is built further down, so the instance is looked up at the tap and
                  // not captured here.
                  if (LeaderboardPopup::Inst) LeaderboardPopup::Inst->OnClickButton(n);
              });

    AddImage(*canvas, "Logo", "lobby_logo", {820, 420}, {0, 470, 0});

    // The local game code lists this name, spelled exactly like this, among the buttons it changes
    // offline.
    AddButton(*canvas, "OnlineMulitPlayer", "lobby_card_online", {470, 620}, {-250, -130, 0},
              click);
    // Added by hand because AddButton would centre the label; here it belongs near the foot of the
    // 620 high card.
    AddText(*canvas->FindPath("OnlineMulitPlayer"), "Label", "Play Online", 52, {0, -215, 0},
            {440, 80}, Color::White(), true);
    AddButton(*canvas, "PlayWithFriends", "lobby_card_friends", {470, 620}, {250, -130, 0}, click);
    AddText(*canvas->FindPath("PlayWithFriends"), "Label", "Play with Friends", 46, {0, -215, 0},
            {440, 80}, Color::White(), true);
    // Not its final place: BuildLocalGameCards moves this button down to y -700.
    AddButton(*canvas, "ReferEarn", "lobby_btn_orange", {560, 130}, {0, -610, 0}, click,
              "Refer & Earn");
    AddImage(*canvas, "Dice", "lobby_dice", {150, 150}, {-380, -790, 0});
    AddImage(*canvas, "Dice2", "lobby_dice", {110, 110}, {390, -770, 0})->node()->rotation = {0, 0,
                                                                                              20};

    // Must follow the online cards, the shop and Refer & Earn, which it looks up by name. The
    // popups built after it are drawn over its cards.
    BuildLocalGameCards(*canvas);
    BuildPlayOnline(*canvas);
    BuildPlayWithFriends(*canvas);
    BuildProfile(*canvas);
    BuildReferEarn(*canvas, *dash);
    BuildSettings(*canvas, *dash);
    // The avatar: the lobby's "Profile" request and the popup's own opening.
    avatar->GetComponent<engine::Button>()->onClick = [dash](const std::string& n) {
        // One tap does two things: the dashboard receives the button's own name, then the profile
        // popup is told "OpenScreen", because the name "Profile" is meant for the dashboard.
        dash->OnClickButtons(n);
        if (ProfileController::Inst) ProfileController::Inst->OnClickButton("OpenScreen");
    };
    LeaderboardPopup::Build(*canvas);
    DailyRewardPopup::Build(*canvas);
    // Needs the popup from BuildProfile, and must come after the avatar's handler is set: offline
    // it replaces that handler, and in the reverse order its own would be overwritten.
    AddOfflineProfile(*canvas);
    // Built after the popups so that it covers them too.
    BuildConnecting(*canvas, *dash);
    Node* sound = canvas->AddChild("SoundManager");
    // The audio source goes first, so it is already on the node when SoundManager is added.
    sound->AddComponent<engine::AudioSource>();
    sound->AddComponent<SoundManager>();
}

// Nothing is built here; the world calls back when a screen loads, so this must run before the
// start-up screen does. The routes guard themselves against a second registration, but the load
// callback has no such guard, so call this once per world.
void RegisterLobbyScreens(engine::World& world) {
    RegisterLobbyRoutes();
    world.RegisterScreen("Dashboard", BuildDashboardScreen);
    // The start-up screen brings up the lobby's long-lived services with it.
    world.OnScreenLoaded([&world](const std::string& name) {
        // The callback is not tied to one screen, so other names have to be filtered out or the
        // services would be added again.
        if (name != "SplashScreen") return;
        CreateImageServices(world);
        engine::Node& root = world.screenRoot();
        Node* services = root.AddChild("LobbyStartServices");
        services->AddComponent<BranchConfiguration>();
        services->AddComponent<CreateNotificationChannels>();
    });
}

}  // namespace client
