/*
 * Builds the table screen in code, for the game with dice and the dice-less one, and registers
 * both under their screen names. The node tree comes first and the controllers are added
 * afterwards, since they look up nodes by name; renaming a node can therefore break a lookup
 * elsewhere. Parts not wanted at the start are built at once with scale zero, so showing one later
 * is only a change of scale. Taps travel as a name to GameManager, to the local die or to the
 * result controller. The diceLess flag is the one input that makes the two layouts differ.
 */
#include "client/table/table_screen.h"

#include <string>

#include "client/core/automation_state.h"
#include "client/services/sound_manager.h"
#include "client/table/board_geometry.h"
#include "client/table/dice_proof_card.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_board_controller.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_gs.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_winning_controller.h"
#include "client/table/number_cell_controller.h"
#include "client/table/players.h"
#include "client/table/table_board_builder.h"
#include "client/table/table_routes.h"
#include "client/table/table_state.h"
#include "client/table/table_templates.h"
#include "client/table/table_ui_kit.h"

namespace client {

namespace {

using engine::Color;
using engine::Node;
using engine::Vec3;
using table_ui::AddButton;
using table_ui::AddImage;
using table_ui::AddPopup;
using table_ui::AddText;
using table_ui::Place;

const Color kBrown = Color::Hex("#5a2d0c");
const Color kPanelTint[4] = {Color::Hex("#1e88e5"), Color::Hex("#e53935"), Color::Hex("#43a047"),
                             Color::Hex("#f9c21a")};

// Panels 0..3 clockwise from the bottom left.
const Vec3 kPanelPos[4] = {{-272, -600, 0}, {-272, 700, 0}, {272, 700, 0}, {272, -600, 0}};

// GameManager gets nothing but this name, so two buttons with the same name, like the two called
// exittimrOutUser, act alike. Without a GameManager a tap does nothing.
void Click(const std::string& name) {
    if (GameManager::Inst) GameManager::Inst->onClickButtons(name);
}

// Power rolls go through the local player's die (panel 0).
void PowerClick(const std::string& name) {
    // Until GameManager exists and has a first player with a die, a tap on a power button is
    // dropped. The name, such as evenRoll, goes to the same RollDice that a plain tap on the die
    // calls with "normal".
    GameManager* gm = GameManager::Inst;
    if (!gm || gm->player_list.empty()) return;
    if (LudoDice* d = gm->player_list[0]->dice()) d->RollDice(name);
}

// Builds the nodes of panel k, named Player1 to Player4. The panel and its diceObject both start
// at scale zero, so showing the seat does not yet show its die. BuildTableScreen adds Players and
// LudoDice later.
Node* BuildSeatPanel(Node* all, int k, bool diceLess) {
    const std::string colour = board::ColorOfPanel(k);
    Node* panel = Place(all, "Player" + std::to_string(k + 1), kPanelPos[k]);
    // The picture goes on the outer side and the die towards the middle: panel 0 stands at x -272,
    // so its picture lies at -432 and its die slot at -112. The right-hand panels mirror this.
    bool left = k == 0 || k == 1;
    float profileX = left ? -160.0f : 160.0f, diceX = -profileX;
    AddImage(panel, "PanelBG", "table_panel_" + colour, {520, 210});
    // A dice-less seat's slot shows the value of its turn where a die would lie.
    engine::Image* inner =
        AddImage(panel, "innerBg", diceLess ? "table_number_cell" : "table_dice_slot", {170, 170},
                 {diceX, 0, 0});
    engine::Image* glow = AddImage(inner->node(), "turnMarker", "table_turn_glow", {230, 230});
    glow->SetEnabled(false);
    if (diceLess) AddText(inner->node(), "turnValue", "", 96, {150, 120}, {}, kBrown, true);
    engine::Image* ring = AddImage(panel, "timerFill", "table_timer_ring", {196, 196},
                                   {profileX, 0, 0}, kPanelTint[k]);
    ring->radialFill = true;
    ring->fillAmount = 0;
    ring->SetEnabled(false);
    AddImage(panel, "PlayerProfile", "table_avatar_" + colour, {156, 156}, {profileX, 0, 0});
    // The own turn's seconds, over the picture inside the ring.
    engine::Image* face =
        AddImage(panel, "timerFace", "table_timer_face", {140, 140}, {profileX, 0, 0});
    AddText(face->node(), "timerText", "", 76, {140, 96}, {}, Color::White(), true);
    face->node()->scale = {0, 0, 0};
    // Sized for the server's ten-character guest names between the picture and the die.
    AddText(panel, "playerName", left ? "Player" : "Player", 24, {180, 60}, {0, 38, 0},
            Color::White(), true);
    // The turn-start sound of the seat.
    panel->AddComponent<engine::AudioSource>()->clip = "UserTurn";
    AddText(panel, "seatColour", colour, 26, {170, 40}, {0, -30, 0}, {255, 255, 255, 200});
    // The die sits inside a holder, so the holder can be hidden by scale while the idle animation
    // changes the scale of the die itself.
    Node* diceObject = Place(panel, "diceObject", {diceX, 0, 0});
    diceObject->scale = {0, 0, 0};
    engine::Image* die =
        AddImage(diceObject, "Dice", colour + "_ReloadDice", {124, 124}, {6, 0, 0});
    auto* button = die->node()->AddComponent<engine::Button>();
    // Its own hit area: the die's picture is switched off while other seats play.
    button->size = die->size;
    button->interactable = false;
    auto* idle = die->node()->AddComponent<engine::AnimationPlayer>();
    engine::AnimationState wobble;
    wobble.loop = true;
    // Over 0.8 s the die grows to 1.08 times its size at the middle key and returns. The first and
    // last keys are equal, so the loop has no jump.
    wobble.keys = {
        {0.0f, {1, 1, 1}, {}}, {0.4f, {1.08f, 1.08f, 1}, {0, 0, 6}}, {0.8f, {1, 1, 1}, {}}};
    idle->states["Idle"] = wobble;
    idle->SetEnabled(false);
    panel->scale = {0, 0, 0};
    return panel;
}

// The target and prize pills each have a node of their own around pill, icon and number, so the
// three show and hide together. Both start hidden, as their 0 is only a placeholder.
void BuildTopBar(Node* ui, bool diceLess) {
    AddButton(ui, "exit", "table_icon_back", {112, 112}, {-468, 878, 0}, Click);
    Node* target = Place(ui, "TargetPointObject", {-210, 878, 0});
    AddButton(target, "OpenTargetPoint", "table_pill", {270, 96}, {}, Click);
    AddImage(target, "TargetIcon", "table_icon_target", {64, 64}, {-92, 0, 0});
    AddText(target, "TargetPointText", "0", 40, {170, 60}, {22, 0, 0}, Color::White(), true);
    target->scale = {0, 0, 0};
    Node* prize = Place(ui, "WinPrizeObject", {96, 878, 0});
    AddImage(prize, "PrizePill", "table_pill", {270, 96});
    AddImage(prize, "PrizeCoin", "table_coin", {64, 64}, {-92, 0, 0});
    AddText(prize, "WinPrizeText", "0", 40, {170, 60}, {22, 0, 0}, Color::Hex("#ffe082"), true);
    // The prize total a rejoin brings back (empty until then).
    AddText(prize, "entryFeeText", "", 26, {240, 36}, {22, -62, 0}, Color::Hex("#fff3c4"));
    prize->scale = {0, 0, 0};
    AddButton(ui, "OpenPowerUp", "table_icon_info", {96, 96}, {330, 878, 0}, Click);
    AddButton(ui, "refresh", "table_icon_refresh", {104, 104}, {462, 878, 0}, Click);
    if (diceLess)
        AddButton(ui, "Information", "table_icon_list", {104, 104}, {-468, -766, 0}, Click);
}

// Buttons 236 wide and 252 apart stand at x -378, -126, 126 and 378 with gaps of 16. They cover y
// -825 to -705: the bottom seat panels end at -705 and the banner begins at -830, so there is
// hardly room to grow.
void BuildPowerButtons(Node* ui, bool diceLess) {
    // Between the bottom seat panels and the advert banner, which holds the screen's last 130
    // units.
    Node* cases = Place(ui, "diceCases", {0, -765, 0});
    // The three lists run in parallel: index 2 is highRoll, HIGH and highTxt. An entry of kinds is
    // also the end of a picture name and the word PowerClick hands to RollDice, so a change must
    // fit all of these.
    static const char* kinds[4] = {"evenRoll", "oddRoll", "highRoll", "lowRoll"};
    static const char* labels[4] = {"EVEN", "ODD", "HIGH", "LOW"};
    static const char* counters[4] = {"evenTxt", "oddTxt", "highTxt", "lowTxt"};
    for (int i = 0; i < 4; ++i) {
        engine::Button* b = AddButton(cases, kinds[i], std::string("table_power_") + kinds[i],
                                      {236, 120}, {-378.0f + 252.0f * i, 0, 0}, PowerClick);
        AddText(b->node(), "Label", labels[i], 36, {200, 48}, {-20, 17, 0}, Color::White(), true);
        AddText(b->node(), counters[i], "0x", 32, {100, 44}, {-20, -27, 0}, Color::Hex("#ffe082"),
                true);
    }
    cases->scale = {0, 0, 0};
    // Inactive as well as scaled to zero: a handler that sets the scale back to one still cannot
    // bring the power buttons up at a dice-less table.
    if (diceLess) cases->SetActive(false);
}

// Empty nodes that only mark places. The four colour anchors lie on the seats' profile pictures,
// for example blue at -272 - 160 = -432, and upperTarget on the coin of the prize pill, 96 - 92 =
// 4. If a panel or that pill moves, these must follow.
void BuildCoinAnchors(Node* ui) {
    Place(ui, "bluePos", {-432, -600, 0});
    Place(ui, "redPos", {-432, 700, 0});
    Place(ui, "greenPos", {432, 700, 0});
    Place(ui, "yellowPos", {432, -600, 0});
    Place(ui, "targetPos", {0, kBoardCentreY, 0});
    Place(ui, "upperTarget", {4, 878, 0});
}

void BuildPopups(Node* ui) {
    // Leave the table, with the sound and vibration toggles.
    Node* exit = AddPopup(ui, "ExitToLobby", {860, 820}, "Leave the game?");
    AddText(exit, "Warning", "You will lose your entry fee.", 36, {760, 60}, {0, 200, 0}, kBrown);
    AddText(exit, "SoundLabel", "Sound", 44, {300, 70}, {-180, 80, 0}, kBrown, true);
    // The clear image is the tap area and carries the button; the visible toggle is a child with
    // its own name, so its picture can change without touching the button. Vibration is built the
    // same way.
    engine::Image* sound = AddImage(exit, "Sound", "", {180, 96}, {180, 80, 0}, Color::Clear());
    sound->node()->AddComponent<engine::Button>()->onClick = Click;
    AddImage(sound->node(), "soundState", "toggle_off", {170, 86});
    AddText(exit, "VibrationLabel", "Vibration", 44, {300, 70}, {-180, -40, 0}, kBrown, true);
    engine::Image* vib = AddImage(exit, "Vibration", "", {180, 96}, {180, -40, 0}, Color::Clear());
    vib->node()->AddComponent<engine::Button>()->onClick = Click;
    AddImage(vib->node(), "vibrationState", "toggle_off", {170, 86});
    AddButton(exit, "exitNo", "table_button_green", {320, 120}, {-190, -260, 0}, Click, "STAY", 46);
    AddButton(exit, "exitYes", "table_button_red", {320, 120}, {190, -260, 0}, Click, "LEAVE", 46);

    Node* skip = AddPopup(ui, "TurnSkip", {760, 340}, "Turn skipped!");
    AddText(skip, "Body", "You ran out of time this turn.", 38, {680, 60}, {0, -40, 0}, kBrown);

    Node* timeout = AddPopup(ui, "timeOutUSer", {860, 560}, "Removed from table");
    AddText(timeout, "Body", "You missed too many turns.", 40, {760, 60}, {0, 40, 0}, kBrown);
    AddButton(timeout, "exittimrOutUser", "table_button_green", {360, 120}, {0, -160, 0}, Click,
              "LOBBY", 46);

    Node* power = AddPopup(ui, "PowerUpInformationPopup", {900, 900}, "Dice powers");
    static const char* lines[4] = {"EVEN  rolls 2, 4 or 6", "ODD  rolls 1, 3 or 5",
                                   "HIGH  rolls 4, 5 or 6", "LOW  rolls 1, 2 or 3"};
    for (int i = 0; i < 4; ++i)
        AddText(power, "Line" + std::to_string(i + 1), lines[i], 42, {780, 70},
                {0, 200.0f - 100.0f * i, 0}, kBrown);
    AddButton(power, "ClosePowerUp", "table_button_green", {320, 120}, {0, -320, 0}, Click,
              "GOT IT", 44);

    Node* offline = AddPopup(ui, "NoNetworkPopup", {860, 520}, "No connection");
    AddText(offline, "Body", "Check your internet and try again.", 38, {760, 60}, {0, 30, 0},
            kBrown);
    AddButton(offline, "network", "table_button_red", {320, 120}, {0, -150, 0}, Click, "QUIT", 46);

    Node* prize = AddPopup(ui, "winTargetPopup", {860, 560}, "Win the prize pool!");
    AddText(prize, "Body", "Reach the target points first", 40, {760, 60}, {0, 50, 0}, kBrown);
    AddText(prize, "Body2", "or lead when the game ends.", 40, {760, 60}, {0, -10, 0}, kBrown);
    AddButton(prize, "CloseTargetPoint", "table_button_green", {320, 120}, {0, -170, 0}, Click,
              "OK", 46);
}

// Two cards share the invite screen: InviteBG is in view as soon as the screen is shown, while
// ShareBG has its own scale of zero and needs a second step. The waiting and copied notes lie
// outside that screen, so they can show while it is hidden.
void BuildInviteView(Node* ui) {
    // The note of a private table still waiting for players sits over the empty board centre.
    engine::Image* waiting =
        AddImage(ui, "waitForOtherPlayer", "table_pill", {820, 110}, {0, kBoardCentreY, 0});
    AddText(waiting->node(), "Text", "Waiting for other players...", 44, {780, 70}, {},
            Color::White(), true);
    waiting->node()->scale = {0, 0, 0};
    AddText(ui, "textCopy", "Code copied", 36, {400, 60}, {0, -560, 0})->node()->scale = {0, 0, 0};
    Node* invite = Place(ui, "InviteFriendsScreen", {});
    // Lies between the number strip at 40 and the result screen at 70.
    invite->order = 45;
    // The veil covers the full 1080 by 1920 and takes touches, so the table beneath cannot be
    // tapped while the invite is open.
    AddImage(invite, "Veil", "", {1080, 1920}, {}, {10, 14, 40, 150})->raycastTarget = true;
    Node* inviteBG = Place(invite, "InviteBG", {});
    AddImage(inviteBG, "Card", "table_popup_card", {860, 600});
    AddText(inviteBG, "Title", "Play with friends", 56, {760, 90}, {0, 200, 0}, kBrown, true);
    AddText(inviteBG, "Body", "Invite friends to fill the free seats.", 38, {760, 60}, {0, 60, 0},
            kBrown);
    AddButton(inviteBG, "Invite", "table_button_green", {360, 120}, {0, -150, 0}, Click, "INVITE",
              46);
    Node* shareBG = Place(invite, "ShareBG", {});
    AddImage(shareBG, "Card", "table_popup_card", {860, 820});
    AddText(shareBG, "Title", "Share your room code", 52, {760, 90}, {0, 300, 0}, kBrown, true);
    Node* code = Place(shareBG, "CodeBG", {0, 130, 0});
    AddText(code, "RoomCode", "", 90, {560, 130}, {}, Color::Hex("#e65100"), true);
    AddImage(code, "CodeFrame", "table_code_frame", {600, 160})->node()->order = -1;
    AddButton(shareBG, "CopyInviteCode", "table_button_blue", {600, 110}, {0, -40, 0}, Click,
              "COPY CODE", 42);
    AddButton(shareBG, "Defaultshare", "table_button_green", {290, 110}, {-155, -200, 0}, Click,
              "SHARE", 42);
    AddButton(shareBG, "WatsappShare", "table_button_green", {290, 110}, {155, -200, 0}, Click,
              "WHATSAPP", 38);
    shareBG->scale = {0, 0, 0};
    invite->scale = {0, 0, 0};
}

// The title picture and the winner text share one spot at 0, 430. The text starts at scale zero so
// that the two do not lie over each other.
void BuildResultScreen(Node* ui) {
    Node* result = Place(ui, "ResultScreen", {});
    result->order = 70;
    AddImage(result, "Veil", "", {1080, 1920}, {}, {10, 14, 40, 200})->raycastTarget = true;
    AddImage(result, "ResultCard", "table_result_card", {940, 1280}, {0, -40, 0});
    AddImage(result, "ResultTitle", "Loser", {760, 300}, {0, 430, 0});
    Node* winner = AddText(result, "ResultWinner", "", 84, {800, 140}, {0, 430, 0},
                           Color::Hex("#ffd34d"), true)
                       ->node();
    winner->scale = {0, 0, 0};
    AddText(result, "ScoreLabel", "Score", 44, {300, 60}, {-200, 200, 0}, kBrown, true);
    AddText(result, "ResultScore", "0", 64, {300, 90}, {-200, 130, 0}, Color::Hex("#1565c0"), true);
    AddText(result, "RewardLabel", "Prize", 44, {300, 60}, {200, 200, 0}, kBrown, true);
    AddText(result, "ResultReward", "0", 64, {300, 90}, {200, 130, 0}, Color::Hex("#2e7d32"), true);
    static const char* tips[4] = {"firstInfoToopTip", "secondInfoToolTip", "thirdInfoToolTip",
                                  "forthInfoToolTip"};
    static const char* ranks[4] = {"1st", "2nd", "3rd", "4th"};
    // Rows are 100 high and 120 apart, at y -20, -140, -260 and -380. Names, prizes, buttons and
    // tips all take their height from y, so a row moves as a whole.
    for (int i = 0; i < 4; ++i) {
        float y = -20.0f - 120.0f * i;
        AddImage(result, "RankRow" + std::to_string(i + 1), "table_rank_row", {760, 100},
                 {0, y, 0});
        AddText(result, "RankName" + std::to_string(i + 1), ranks[i], 44, {200, 60}, {-250, y, 0},
                kBrown, true);
        AddText(result, "RankPlayer" + std::to_string(i + 1), "", 40, {300, 60}, {-40, y, 0},
                kBrown, true);
        AddText(result, "RankPrize" + std::to_string(i + 1), "", 40, {160, 60}, {180, y, 0},
                Color::Hex("#2e7d32"), true);
        AddButton(result, std::to_string(i + 1), "table_icon_info", {80, 80}, {300, y, 0},
                  [](const std::string& n) {
                      // The controller is looked up at the tap, because it is added to the result
                      // screen only after these buttons are built.
                      if (LudoWinningController::Inst)
                          LudoWinningController::Inst->OnClickButton(n);
                  });
        Node* tip = Place(result, tips[i], {120, y + 70, 0});
        // A bubble reaches from 25 to 115 above the centre of its row and so covers part of the
        // row above; the order is there to keep it in front.
        tip->order = 5;
        AddImage(tip, "Bubble", "table_tooltip", {360, 90});
        AddText(tip, std::string(tips[i]) + "Text", "", 36, {330, 60}, {}, Color::White(), true);
        tip->scale = {0, 0, 0};
    }
    // Low on the card, so that the dice check's mark (BuildDiceProofCard) has a band of its own
    // between the ranks and this button.
    AddButton(result, "exittimrOutUser", "table_button_green", {400, 120}, {0, -585, 0}, Click,
              "LOBBY", 50);
    // The last rank row ends at y -430 and the lobby button begins at -525, which leaves 95 units
    // for the mark.
    BuildDiceProofCard(result);
    result->scale = {0, 0, 0};
    Node* win = Place(ui, "winAnimation", {0, 300, 0});
    AddImage(win, "Confetti", "table_confetti", {1000, 800});
}

// The card spans x -410 to 530, just clear of the Information button, which ends at -416, and y
// -830 to -702, right down to the banner. The node is returned so that BuildTableScreen can add
// its controller.
Node* BuildNumberStrip(Node* ui) {
    // The band between the bottom seat panels and the advert banner, right of its "Information"
    // button, so that the own seat panel stays in sight while the values show.
    Node* panel = Place(ui, "numberSequencePanel", {60, -766, 0});
    panel->order = 40;
    AddImage(panel, "StripCard", "table_popup_card", {940, 128});
    AddButton(panel, "closeInformation", "table_icon_close", {64, 64}, {428, 0, 0}, Click);
    // Seven whole entries (110 apart), between the card's left edge and its close button.
    Node* holder = Place(panel, "Strip", {-12, 0, 0});
    auto* scroll = holder->AddComponent<engine::ScrollView>();
    scroll->viewport = {770, 120};
    scroll->vertical = false;
    // The content's origin is the strip's left edge, so entries line up from there.
    Node* viewport = Place(holder, "Viewport", {-scroll->viewport.w / 2, 0, 0});
    Node* content = Place(viewport, "ListParentTranscation", {});
    scroll->content = content;
    (void)content;
    panel->scale = {0, 0, 0};
    return panel;
}

}  // namespace

// The order matters: nodes first, then homes and seats, the match and board controllers,
// GameManager, the dice, and last the result and strip controllers. Later steps use what earlier
// ones made.
void BuildTableScreen(Node& root, bool diceLess) {
    Node* back = root.AddChild("Background");
    back->AddComponent<engine::Canvas>();
    AddImage(back, "TableBG", "table_bg", {1080, 1920});

    Node* boardNode = BuildBoard(root);

    Node* ui = root.AddChild("UI");
    ui->AddComponent<engine::Canvas>();
    ui->order = 2;
    BuildTopBar(ui, diceLess);
    Node* all = Place(ui, "AllPlayer", {});
    Node* panels[4];
    for (int k = 0; k < 4; ++k) panels[k] = BuildSeatPanel(all, k, diceLess);
    BuildPowerButtons(ui, diceLess);
    BuildCoinAnchors(ui);
    BuildInviteView(ui);
    BuildPopups(ui);
    BuildResultScreen(ui);
    Node* strip = diceLess ? BuildNumberStrip(ui) : nullptr;

    // Components, once every object they look up exists.
    root.AddChild("LudoGS")->AddComponent<LudoGS>();
    Node* sound = root.AddChild("SoundManager");
    sound->AddComponent<engine::AudioSource>();
    sound->AddComponent<SoundManager>();

    std::vector<LudoHomeController*> homes;
    for (int k = 0; k < 4; ++k) {
        // BuildBoard must have made a Home node for each panel's colour, since the result of Find
        // is used at once.
        auto* home = boardNode->Find(std::string("Home") + board::CapitalColorOfPanel(k))
                         ->GetComponent<LudoHomeController>();
        homes.push_back(home);
        auto* seat = panels[k]->AddComponent<Players>();
        seat->tokenColor = board::ColorOfPanel(k);
        seat->PlayerHome = home;
    }
    auto* mc = root.AddChild("MC")->AddComponent<LudoMatchController>();
    auto* bc = boardNode->AddComponent<LudoBoardController>();
    bc->home_controller = homes;
    // The two controllers point at each other, so both must exist before either link is set.
    bc->mc = mc;
    mc->bc = bc;
    mc->mc = mc;

    auto* gm = root.AddChild("GameManager")->AddComponent<GameManager>();
    const Vec3 centre{0, kBoardCentreY, 0};
    // Each seat's path has a point on that seat's side of the board and then the board centre.
    // upperPath ends at 4, 878, the spot of the upperTarget anchor and the prize coin.
    gm->bluePath = {{-260, -330, 0}, centre};
    gm->redPath = {{-260, 420, 0}, centre};
    gm->greenPath = {{260, 420, 0}, centre};
    gm->yellowPath = {{260, -330, 0}, centre};
    gm->upperPath = {{120, 480, 0}, {4, 878, 0}};

    for (int k = 0; k < 4; ++k) {
        Players* seat = panels[k]->GetComponent<Players>();
        // The seat's Dice must be set by now. LudoDice goes on the die's own node, next to the
        // button, so the pointer kept by the click handler belongs to the same node as the button
        // that calls it.
        auto* dice = seat->Dice->node()->AddComponent<LudoDice>();
        seat->Dice->onClick = [dice](const std::string&) { dice->RollDice("normal"); };
    }

    ui->Find("ResultScreen")->AddComponent<LudoWinningController>();
    ui->Find("ResultScreen")->AddComponent<DiceProofCard>();
    if (strip) {
        auto* numbers = strip->AddComponent<NumberCellController>();
        numbers->ListParentTranscation = strip->Find("ListParentTranscation");
    }
}

void RegisterTableScreens(engine::World& world) {
    RegisterTableRoutes();
    RegisterTableTemplates(world);
    AddAutomationStateSection("table", [] { return TableStateJson(); });
    // OnLeft in the table routes compares the current screen with this name, so a rename must be
    // made there too.
    world.RegisterScreen("LudoPlay", [](Node& root) { BuildTableScreen(root, false); });
    world.RegisterScreen("LudoPlayDiceLess", [](Node& root) { BuildTableScreen(root, true); });
}

}  // namespace client
