/*
 * Runs the lobby's games without the server: the vs Computer and Pass & Play cards, the popup
 * where seats and options are chosen, and the changes to the lobby while playing offline. A tap
 * reaches OnClickButton, which changes the controller's fields or the stored timer setting and
 * calls Refresh to redraw the popup from them. Starting a game turns the same fields into a setup
 * for the local table host. BuildLocalGameCards and AddOfflineProfile look up nodes by name, so
 * they must run after the lobby's widgets exist.
 */
#include "client/lobby/local_game_controller.h"

#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/startup_settings.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_widgets.h"
#include "client/lobby/profile_controller.h"
#include "client/local/local_game_store.h"
#include "client/local/local_table_host.h"
#include "client/local/offline_results.h"
#include "client/net/socket_event_manager.h"
#include "client/net/socket_event_receiver.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

using engine::Color;
using engine::Node;
using namespace lobby_ui;

LocalGameController* LocalGameController::Inst = nullptr;

namespace {

constexpr const char* kTimerKey = "LOCAL_TURN_TIMER";
// Indexed by seat number, so the order here is the order of the seats.
const char* const kColourNames[] = {"Blue", "Red", "Green", "Yellow"};
const Color kInk = Color::Hex("#3b2a6b");
const Color kChosen = Color::Hex("#ffd34d");
const Color kDim = Color::Hex("#0b0a2acc");
// Names of buttons on the lobby canvas. MarkOnlineOnly passes over a name it cannot find, so a
// button renamed there would keep its online behaviour offline.
const char* const kOnlineOnly[] = {"OnlineMulitPlayer", "PlayWithFriends", "ReferEarn",
                                   "PowerShop"};
constexpr const char* kOfflineReason = "Needs the game server: you are playing offline";

// Read from the settings each time, with no copy kept, so the popup and the game setup see the
// same value. A missing setting, or no settings at all, means off.
bool TimerOn() {
    auto* prefs = engine::Settings::Current();
    return prefs && prefs->GetInt(kTimerKey, 0) == 1;
}

bool Offline() {
    return GS::Inst && GS::Inst->offlineMode;
}

// Needs a name that starts with a lower-case ASCII letter: for "easy", 'e' (101) minus 97 plus 65
// gives 69, which is 'E'. An empty name would break the access to its first character.
std::string Capitalised(rules::Strength s) {
    std::string name(rules::StrengthName(s));
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

}  // namespace

void LocalGameController::Awake() {
    Inst = this;
}

void LocalGameController::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

// Turns the popup's choices into the description of a game. Seats off the table and empty seats
// are left out, so the list may be shorter than maxSeat and each entry carries its own seat
// number.
local::LocalGameSetup LocalGameController::Setup() const {
    local::LocalGameSetup setup;
    setup.mode = mode;
    setup.maxSeat = maxSeat;
    setup.personTimer = TimerOn();
    setup.winScore = CurrentStartupSettings().localWinScore;
    setup.quick = quick;
    int people = 0;
    int computers = 0;
    for (int si = 0; si < 4; ++si) {
        // Two players sit opposite each other, at seats 0 and 2. The choices for seats 1 and 3
        // stay in who and count again once four seats are selected.
        if (maxSeat == 2 && si % 2 == 1) continue;
        if (who[si] == Who::Empty) continue;
        local::LocalSeat seat;
        seat.si = si;
        seat.person = who[si] == Who::Person;
        seat.strength = strength;
        if (seat.person) {
            ++people;
            const std::string own = GS::Inst ? GS::Inst->userinfo.Name : "";
            // People are numbered by their order among the people, not by seat: with people at 0
            // and 2 and a computer at 1 they become "Player 1" and "Player 2".
            seat.name = mode == local::LocalMode::VsComputer ? (own.empty() ? "You" : own)
                                                             : "Player " + std::to_string(people);
        } else {
            ++computers;
            seat.name = "Computer";
        }
        setup.seats.push_back(seat);
    }
    // Several computers are told apart by number.
    if (computers > 1) {
        // Done after the loop because the number of computers is not known earlier. Computers at
        // seats 1 and 3 become "Computer 1" and "Computer 2", while a single one keeps the plain
        // name.
        int n = 0;
        for (auto& s : setup.seats)
            if (!s.person) s.name = "Computer " + std::to_string(++n);
    }
    return setup;
}

void LocalGameController::Open(local::LocalMode m) {
    mode = m;
    maxSeat = 2;
    // Each opening starts again from these seats, while strength, quick and the timer keep their
    // last values. Seats 1 and 3 are preset although two seats do not use them, so switching to
    // four gives a full table. Pass & Play puts a second person at seat 2.
    who = {Who::Person, Who::Computer,
           m == local::LocalMode::VsComputer ? Who::Computer : Who::Person, Who::Computer};
    if (titleText)
        titleText->text = m == local::LocalMode::VsComputer ? "vs Computer" : "Pass & Play";
    if (messageText) messageText->text = "";
    // Redrawn before the animation, so the panel does not grow in with the previous choices on it.
    Refresh();
    OpenLobbyPopup(bg, popup);
}

// Copies the current choices to the widgets and changes none of them, so it can be called after
// any change. Widgets that have not been set are skipped.
void LocalGameController::Refresh() {
    for (int si = 0; si < 4; ++si) {
        // The same rule by which Setup skips seats; if the two differed, the popup would offer
        // seats the game does not have.
        const bool onTable = maxSeat == 4 || si % 2 == 0;
        if (seatRows[si])
            seatRows[si]->scale = onTable ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0};
        // Hidden rows get their text too, so it is right when four seats are chosen.
        if (!seatTexts[si]) continue;
        std::string what;
        switch (who[si]) {
            case Who::Person:
                what = si == 0 && mode == local::LocalMode::VsComputer ? "You" : "Person";
                break;
            case Who::Computer:
                what = "Computer (" + Capitalised(strength) + ")";
                break;
            case Who::Empty:
                what = "Empty seat";
                break;
        }
        seatTexts[si]->text = std::string(kColourNames[si]) + ": " + what;
    }
    // Compares the enum's number with the position of the button, so the buttons must stay in the
    // order of the Strength values.
    for (int i = 0; i < 3; ++i)
        if (strengthTexts[i])
            strengthTexts[i]->color = static_cast<int>(strength) == i ? kChosen : Color::White();
    if (seatCountTexts[0]) seatCountTexts[0]->color = maxSeat == 2 ? kChosen : Color::White();
    if (seatCountTexts[1]) seatCountTexts[1]->color = maxSeat == 4 ? kChosen : Color::White();
    if (timerText)
        timerText->text = std::string("Turn timer for people: ") + (TimerOn() ? "On" : "Off");
    if (quickText) quickText->text = std::string("Quick: ") + (quick ? "On" : "Off");
    // The stored game is looked up at each refresh, because it can appear or disappear between
    // openings of the popup.
    if (resumeButton)
        resumeButton->scale =
            local::HasStoredGame() ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0};
}

// The names are the node names given in BuildPopup and BuildLocalGameCards; a name that matches
// nothing is ignored.
void LocalGameController::OnClickButton(const std::string& name) {
    if (name == "VsComputer") return Open(local::LocalMode::VsComputer);
    if (name == "PassAndPlay") return Open(local::LocalMode::PassAndPlay);
    if (name == "CloseLocalGame") return CloseLobbyPopup(bg, popup);
    if (name == "Seats2" || name == "Seats4") {
        maxSeat = name == "Seats2" ? 2 : 4;
        return Refresh();
    }
    if (name == "Easy" || name == "Normal" || name == "Hard") {
        // The rules library is asked with lower-case names, so the button names are translated
        // first; the result is written into strength.
        rules::StrengthFromName(name == "Easy"     ? "easy"
                                : name == "Normal" ? "normal"
                                                   : "hard",
                                strength);
        return Refresh();
    }
    // Matches names such as "Seat1Who": "Seat", one character, then "Who" from index 5. The length
    // is tested first, which keeps the later index and substr within the string.
    if (name.size() == 8 && name.rfind("Seat", 0) == 0 && name.substr(5) == "Who") {
        const int si = name[4] - '0';
        // Seat 0 is the player's own and cannot be changed; the check also keeps the index inside
        // who.
        if (si < 1 || si > 3) return;
        // Against the computer the other seats are computers or empty; pass-and-play seats cycle
        // through a person, a computer and (at four seats) empty.
        Who& w = who[si];
        // Against the computer with four seats a tap switches between Computer and Empty, and with
        // two it stays Computer. In Pass & Play with four seats it goes Person, Computer, Empty,
        // Person; with two, Person and Computer alternate.
        if (mode == local::LocalMode::VsComputer)
            w = (w == Who::Computer && maxSeat == 4) ? Who::Empty : Who::Computer;
        else if (w == Who::Person)
            w = Who::Computer;
        else if (w == Who::Computer && maxSeat == 4)
            w = Who::Empty;
        else
            w = Who::Person;
        return Refresh();
    }
    if (name == "TurnTimer") {
        // Flips the stored value itself. Without settings nothing is stored, and the refresh shows
        // the timer as off.
        if (auto* prefs = engine::Settings::Current()) prefs->SetInt(kTimerKey, TimerOn() ? 0 : 1);
        return Refresh();
    }
    if (name == "Quick") {
        quick = !quick;
        return Refresh();
    }
    if (name == "StartLocalGame") return StartGame();
    if (name == "ResumeLocalGame") return ResumeGame();
}

void LocalGameController::StartGame() {
    engine::World& w = world();
    // The table's requests and messages need the builder and the dispatcher even when the
    // start-up never reached the sign-in.
    CreateSocketEventManager(w);
    CreateSocketEventReceiver(w);
    std::string error;
    // On failure the popup stays open with the host's reason in its message line, so the player
    // can change the seats and try again.
    if (!local::CreateLocalTableHost(w)->Start(Setup(), error)) {
        engine::log::Info("local game not started: {}", error);
        if (messageText) messageText->text = error;
        return;
    }
    // Opened only after a successful start; earlier it would come up even when there is a message
    // to read.
    OpenLoadingScreen("Please wait..");
}

void LocalGameController::ResumeGame() {
    engine::World& w = world();
    CreateSocketEventManager(w);
    CreateSocketEventReceiver(w);
    std::string error;
    if (!local::CreateLocalTableHost(w)->Resume(error)) {
        if (messageText) messageText->text = error;
        // A failed resume may mean that the stored game has gone, so the Resume button's
        // visibility is checked again.
        Refresh();
        return;
    }
    OpenLoadingScreen("Please wait..");
}

namespace {

// Creates the setup popup and hands its widgets to the controller. The seat texts stay empty until
// Open calls Refresh, so the popup should be shown through Open.
void BuildPopup(Node& canvas, LocalGameController& c) {
    auto click = [&c](const std::string& n) { c.OnClickButton(n); };
    Node* screen = &canvas;
    Node* bg = AddRect(*screen, "LocalGameBG", kDim,
                       {engine::Canvas::kWidth, engine::Canvas::kHeight}, {0, 0, 0})
                   ->node();
    bg->scale = {0, 0, 0};
    Node* popup =
        AddImage(*screen, "LocalGamePopup", "lobby_panel", {900, 1180}, {0, 0, 0})->node();
    popup->scale = {0, 0, 0};
    c.bg = bg;
    c.popup = popup;
    c.titleText =
        AddText(*popup, "Title", "vs Computer", 60, {0, 490, 0}, {760, 90}, Color::White(), true);
    AddButton(*popup, "CloseLocalGame", "lobby_close", {100, 100}, {400, 560, 0}, click);
    // The controller keeps the label and not the button, because Refresh marks the chosen option
    // by the label's colour. The lookup works because a label is passed, which makes AddButton
    // create that child.
    c.seatCountTexts[0] = AddButton(*popup, "Seats2", "lobby_btn_blue", {330, 100}, {-180, 350, 0},
                                    click, "2 seats", 42)
                              ->node()
                              ->FindPath("Label")
                              ->GetComponent<engine::Text>();
    c.seatCountTexts[1] = AddButton(*popup, "Seats4", "lobby_btn_blue", {330, 100}, {180, 350, 0},
                                    click, "4 seats", 42)
                              ->node()
                              ->FindPath("Label")
                              ->GetComponent<engine::Text>();
    for (int si = 0; si < 4; ++si) {
        // Rows at 220, 115, 10 and -95: each is 90 high, which leaves gaps of 15.
        const float y = 220 - 105.0f * si;
        // The first seat is always the player's; a tap on another seat changes who sits there.
        Node* row;
        // A plain rectangle with no Button, so a tap on the first row does nothing.
        if (si == 0) {
            row = AddRect(*popup, "Seat0", Color::Hex("#ffffffcc"), {720, 90}, {0, y, 0})->node();
        } else {
            // OnClickButton takes this name apart by position, so its form must not change. The
            // text is added separately below, the same way for all four rows.
            row = AddButton(*popup, "Seat" + std::to_string(si) + "Who", "lobby_btn_blue",
                            {720, 90}, {0, y, 0}, click)
                      ->node();
        }
        c.seatRows[si] = row;
        c.seatTexts[si] = AddText(*row, "SeatText", "", 38, {0, 4, 0}, {680, 70},
                                  si == 0 ? kInk : Color::White(), true);
    }
    const char* names[] = {"Easy", "Normal", "Hard"};
    for (int i = 0; i < 3; ++i) {
        // The name serves as both node name and label; the buttons stand at x -270, 0 and 270.
        c.strengthTexts[i] = AddButton(*popup, names[i], "lobby_btn_purple", {250, 100},
                                       {-270.0f + 270.0f * i, -230, 0}, click, names[i], 42)
                                 ->node()
                                 ->FindPath("Label")
                                 ->GetComponent<engine::Text>();
    }
    c.timerText = AddButton(*popup, "TurnTimer", "lobby_btn_orange", {480, 95}, {-125, -345, 0},
                            click, "Turn timer for people: Off", 30)
                      ->node()
                      ->FindPath("Label")
                      ->GetComponent<engine::Text>();
    // The quick game: to 100 points, 20 s turns.
    c.quickText = AddButton(*popup, "Quick", "lobby_btn_orange", {230, 95}, {250, -345, 0}, click,
                            "Quick: Off", 30)
                      ->node()
                      ->FindPath("Label")
                      ->GetComponent<engine::Text>();
    c.messageText =
        AddText(*popup, "Message", "", 32, {0, -420, 0}, {780, 50}, Color::Hex("#ffb3b3"));
    AddButton(*popup, "StartLocalGame", "lobby_btn_green", {380, 120}, {-195, -505, 0}, click,
              "Start", 50);
    // Here the node is kept and not the label, since Refresh hides the whole button.
    c.resumeButton = AddButton(*popup, "ResumeLocalGame", "lobby_btn_blue", {380, 120},
                               {195, -505, 0}, click, "Resume", 50)
                         ->node();
}

// An online card, offline: a note on it, and a tap that says why instead of asking the server.
void MarkOnlineOnly(Node& canvas) {
    // Wraps the handlers the buttons have at this moment, so it must run after those are set, and
    // once per canvas; a second run would wrap them again and add second notes.
    for (const char* name : kOnlineOnly) {
        Node* card = canvas.FindPath(name);
        auto* button = card ? card->GetComponent<engine::Button>() : nullptr;
        if (!button) continue;
        // The two large cards are greyed and carry a note; the other two buttons keep their look
        // and change only what a tap does.
        if (std::string(name) == "OnlineMulitPlayer" || std::string(name) == "PlayWithFriends") {
            if (auto* art = card->GetComponent<engine::Image>()) art->color = Color::Hex("#8c8ca0");
            Node* note =
                AddRect(*card, "OfflineNote", Color::Hex("#1c1440dd"), {420, 70}, {0, 240, 0})
                    ->node();
            // AddRect makes its rectangle take taps; switched off here, so that a tap on the note
            // still reaches the card.
            note->GetComponent<engine::Image>()->raycastTarget = false;
            AddText(*card, "OfflineReason", "Needs the internet", 36, {0, 240, 0}, {400, 60},
                    Color::White(), true);
        }
        // The old handler is copied first: read from the button inside the new one, it would be
        // the new handler calling itself.
        auto online = button->onClick;
        button->onClick = [online](const std::string& n) {
            // Asked again at the tap, so the original handler runs if the offline mode has ended
            // since the screen was built.
            if (Offline()) return engine::platform::ShowToast(kOfflineReason);
            if (online) online(n);
        };
    }
}

}  // namespace

void BuildLocalGameCards(Node& canvas) {
    // The cards come first so that the popup draws over them.
    Node* cards = canvas.AddChild("LocalGameCards");
    Node* holder = canvas.AddChild("LocalGameController");
    auto* c = holder->AddComponent<LocalGameController>();
    auto click = [c](const std::string& n) { c->OnClickButton(n); };
    // The row sits between the online cards and "Refer & Earn", which moves down to make room.
    if (Node* refer = canvas.FindPath("ReferEarn")) refer->position.y = -700;
    // At y -525 and 150 high the cards run from -450 to -600. The online cards end at -440 and the
    // moved Refer & Earn starts at -635; at its first place it would start at -545 and overlap
    // them.
    AddButton(*cards, "VsComputer", "lobby_btn_green", {470, 150}, {-250, -525, 0}, click,
              "vs Computer", 48);
    AddButton(*cards, "PassAndPlay", "lobby_btn_purple", {470, 150}, {250, -525, 0}, click,
              "Pass & Play", 48);
    if (Offline()) MarkOnlineOnly(canvas);
    // Built under the holder, which was added after the cards and so lies above them.
    BuildPopup(*holder, *c);
}

void AddOfflineProfile(Node& canvas) {
    if (Node* profile = canvas.FindPath("ProfileController/popup")) {
        // The summary of offline games is added in both modes; the changes that follow depend on
        // being offline.
        AddText(*profile, "OfflineResults", local::OfflineSummary(), 30, {0, -590, 0}, {780, 80},
                kInk, true);
        // Linking a Google account is the server's to do: offline the button says why it waits.
        Node* google = profile->FindPath("GoogleLogin");
        auto* button = google ? google->GetComponent<engine::Button>() : nullptr;
        if (button && Offline()) {
            // A disabled button gives no explanation when tapped, so the reason is written out as
            // text below.
            button->interactable = false;
            if (auto* art = google->GetComponent<engine::Image>())
                art->color = Color::Hex("#8c8ca0");
            AddText(*profile, "GoogleLoginReason", kOfflineReason, 28, {0, -425, 0}, {780, 50},
                    kInk);
        }
    }
    // Offline the avatar opens the profile without asking the server for it.
    Node* avatar = canvas.FindPath("Profile");
    auto* button = avatar ? avatar->GetComponent<engine::Button>() : nullptr;
    // Online, the avatar keeps the handler from BuildDashboardScreen, which also passes the tap to
    // the dashboard.
    if (!button || !Offline()) return;
    button->onClick = [](const std::string&) {
        if (ProfileController::Inst) ProfileController::Inst->OnClickButton("OpenScreen");
    };
}

}  // namespace client
