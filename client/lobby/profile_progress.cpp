#include "client/lobby/profile_progress.h"

#include <algorithm>
#include <ctime>

#include <fmt/format.h>

#include "client/core/gs.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_requests.h"
#include "client/lobby/lobby_widgets.h"
#include "client/lobby/profile_controller.h"
#include "client/services/img_loader.h"
#include "client/table/replay_host.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

ProfileProgress* ProfileProgress::Inst = nullptr;

namespace {

using engine::Color;
const Color kInk = Color::Hex("#3b2a6b");
constexpr float kAvatarStep = 150;

}  // namespace

std::string ProfileProgress::StatsText(const messages::PlayerStats& s) {
    return fmt::format("Games {}   Wins {}   Second {}\nCoins won {}\nStreak {}   Best streak {}",
                       s.games, s.wins, s.second, s.coinsWon, s.streak, s.bestStreak);
}

ProfileProgress* ProfileProgress::Build(engine::Node& canvas, engine::Node& profilePopup) {
    using namespace lobby_ui;
    engine::Node* screen = canvas.AddChild("ProfileProgress");
    auto* c = screen->AddComponent<ProfileProgress>();
    auto click = [c](const std::string& n) { c->OnClickButton(n); };
    c->editName = AddButton(profilePopup, "EditName", "lobby_btn_blue", {300, 100}, {-170, 70, 0},
                            click, "Edit name", 36)
                      ->node();
    c->editAvatar = AddButton(profilePopup, "EditAvatar", "lobby_btn_blue", {300, 100},
                              {170, 70, 0}, click, "Picture", 36)
                        ->node();
    c->statsText = AddText(profilePopup, "Stats", "Stats: loading...", 34, {0, -80, 0}, {800, 150},
                           kInk, true);
    AddButton(profilePopup, "OpenHistory", "lobby_btn_orange", {420, 110}, {0, -220, 0}, click,
              "History", 40);

    auto [hbg, hpopup] = AddPopup(*screen, "historyBg", "History", "lobby_panel", {960, 1300});
    c->historyBg = hbg;
    c->historyPopup = hpopup;
    AddText(*hpopup, "Title", "History", 60, {0, 560, 0}, {800, 90}, Color::White(), true);
    AddButton(*hpopup, "CloseHistory", "lobby_close", {100, 100}, {420, 600, 0}, click);
    engine::Node* view = hpopup->AddChild("Rows");
    view->position = {0, -90, 0};
    auto* scroll = view->AddComponent<engine::ScrollView>();
    scroll->horizontal = false;
    scroll->viewport = {880, 1000};
    c->historyRows = view->AddChild("Content");
    scroll->content = c->historyRows;

    auto [bg, popup] = AddPopup(*screen, "editBg", "EditProfile", "lobby_panel_small", {900, 900});
    c->editBg = bg;
    c->editPopup = popup;
    AddText(*popup, "Title", "Your name", 56, {0, 355, 0}, {760, 80}, Color::White(), true);
    AddButton(*popup, "CloseEdit", "lobby_close", {100, 100}, {390, 400, 0}, click);
    engine::Node* field =
        AddImage(*popup, "NameInput", "lobby_input", {660, 130}, {0, 200, 0})->node();
    c->nameInput = field->AddComponent<engine::TextInput>();
    c->nameInput->placeholder = "3 to 16 letters";
    c->nameInput->characterLimit = 16;
    c->nameInput->size = {640, 120};
    c->nameInput->fontSize = 52;
    c->nameInput->textColor = kInk;
    AddButton(*popup, "SaveName", "lobby_btn_green", {360, 110}, {0, 60, 0}, click, "Save", 40);
    AddText(*popup, "PictureLabel", "Choose a picture", 38, {0, -60, 0}, {760, 60}, kInk, true);
    c->avatarsRow = popup->AddChild("Avatars");
    c->avatarsRow->position = {0, -180, 0};
    c->editStatus = AddText(*popup, "EditStatus", "", 34, {0, -330, 0}, {800, 90}, kInk);
    return c;
}

void ProfileProgress::Awake() {
    Inst = this;
}

void ProfileProgress::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void ProfileProgress::OnProfileOpened() {
    // The name and picture are the server's to change: offline their buttons are not there.
    const bool offline = GS::Inst && GS::Inst->offlineMode;
    for (engine::Node* b : {editName, editAvatar})
        if (b) b->scale = offline ? engine::Vec3::Zero() : engine::Vec3::One();
    if (offline) {
        statsText->text = "Stats are kept online.";
        return;
    }
    SendLobbyRequest([](const SocketEventManager&) { return messages::StatsRequest{}; });
}

void ProfileProgress::OnStats(const messages::PlayerStats& stats) {
    statsText->text = StatsText(stats);
}

void ProfileProgress::OnClickButton(const std::string& name) {
    if (name == "EditName" || name == "EditAvatar") {
        if (GS::Inst && GS::Inst->offlineMode) return;
        nameInput->SetText(GS::Inst ? GS::Inst->userinfo.Name : "");
        editStatus->text = "";
        OpenLobbyPopup(editBg, editPopup);
        // An empty request only answers: the avatars to choose from and the current ones.
        SendLobbyRequest([](const SocketEventManager&) { return messages::EditProfileRequest{}; });
    } else if (name == "OpenHistory") {
        ShowHistory();
        OpenLobbyPopup(historyBg, historyPopup);
    } else if (name == "CloseHistory") {
        CloseLobbyPopup(historyBg, historyPopup);
    } else if (name == "CloseEdit") {
        CloseLobbyPopup(editBg, editPopup);
    } else if (name == "SaveName") {
        const std::string problem = messages::NameProblem(nameInput->text);
        if (!problem.empty()) {
            editStatus->text = problem;  // nothing leaves
            return;
        }
        editStatus->text = "Saving...";
        messages::EditProfileRequest r;
        r.un = messages::TrimmedName(nameInput->text);
        SendLobbyRequest([r](const SocketEventManager&) { return r; });
    } else if (name.rfind("Avatar", 0) == 0 && name.size() > 6) {
        messages::EditProfileRequest r;
        r.av = std::stoi(name.substr(6));
        editStatus->text = "Saving...";
        SendLobbyRequest([r](const SocketEventManager&) { return r; });
    }
}

std::string ProfileProgress::HistoryText(const HistoryEntry& g) {
    static const char* const kPlaces[] = {"", "1st", "2nd", "3rd", "4th"};
    const std::time_t when = static_cast<std::time_t>(g.endedAtMs / 1000);
    std::tm tm{};
    localtime_r(&when, &tm);
    char at[32];
    std::strftime(at, sizeof at, "%d %b %H:%M", &tm);
    std::string kind = g.kind == "diceLess"  ? "Dice-less"
                       : g.kind == "private" ? "Friends"
                       : g.kind == "local"   ? "Local"
                                             : "Online";
    std::string line = fmt::format("{}  {}", at, kind);
    if (g.fee > 0) line += fmt::format("  fee {}", g.fee);
    const int32_t place = g.OwnPlace();
    line += "\n";
    line += place >= 1 && place <= 4 ? fmt::format("{} of {}", kPlaces[place], g.seats.size())
                                     : std::string("Left");
    for (const HistorySeat& s : g.seats)
        if (s.si == g.ownSeat && !s.prize.empty() && s.prize != "0") line += "  won " + s.prize;
    std::string names;
    for (const HistorySeat& s : g.seats) names += (names.empty() ? "" : ", ") + s.name;
    if (!names.empty()) line += "  ·  " + names;
    if (!g.diceMark.empty()) line += "\n" + g.diceMark;
    return line;
}

void ProfileProgress::ShowHistory() {
    shownGames_ =
        GS::Inst && GS::Inst->history ? GS::Inst->history->Newest() : std::vector<HistoryEntry>{};
    const std::vector<HistoryEntry>& games = shownGames_;
    constexpr float kRow = 170;
    const float top = 1000 / 2.f - kRow / 2;
    const size_t shown = std::max<size_t>(games.size(), 1);
    while (historyTexts_.size() < shown) {
        const size_t i = historyTexts_.size();
        engine::Node* row = lobby_ui::AddRect(*historyRows, fmt::format("HistoryEntry{}", i),
                                              Color::Hex("#ffffffcc"), {860, kRow - 10},
                                              {0, top - kRow * static_cast<float>(i), 0})
                                ->node();
        engine::Text* t =
            lobby_ui::AddText(*row, "Text", "", 30, {0, 0, 0}, {820, kRow - 20}, kInk);
        t->align = engine::TextAlign::Left;
        historyTexts_.push_back(t);
        replayButtons_.push_back(lobby_ui::AddButton(
                                     *row, "Replay", "lobby_btn_blue", {170, 80}, {330, -30, 0},
                                     [this, i](const std::string&) { ReplayGame(i); }, "Replay", 32)
                                     ->node());
    }
    for (size_t i = 0; i < historyTexts_.size(); ++i) {
        historyTexts_[i]->node()->parent()->scale =
            i < shown ? engine::Vec3::One() : engine::Vec3::Zero();
        historyTexts_[i]->text = i < games.size() ? HistoryText(games[i])
                                 : i == 0         ? "No games yet: your finished games show here."
                                                  : "";
        replayButtons_[i]->scale =
            i < games.size() && games[i].Replayable() ? engine::Vec3::One() : engine::Vec3::Zero();
    }
}

void ProfileProgress::ReplayGame(size_t row) {
    if (row >= shownGames_.size()) return;
    std::string error;
    if (!CreateReplayHost(world())->Start(shownGames_[row], error)) {
        engine::log::Error("history: no replay: {}", error);
        return;
    }
    CloseLobbyPopup(historyBg, historyPopup);
    if (ProfileController::Inst) ProfileController::Inst->OnClickButton("CloseScreen");
}

void ProfileProgress::ShowAvatars(const std::vector<std::string>& addresses, int chosen) {
    auto click = [this](const std::string& n) { OnClickButton(n); };
    const float left = -kAvatarStep * (static_cast<float>(addresses.size()) - 1) / 2;
    for (size_t i = avatars_.size(); i < addresses.size(); ++i) {
        engine::Node* b = lobby_ui::AddButton(
                              *avatarsRow, fmt::format("Avatar{}", i), "lobby_avatar_frame",
                              {130, 130}, {left + kAvatarStep * static_cast<float>(i), 0, 0}, click)
                              ->node();
        auto* pic =
            lobby_ui::AddImage(*b, "Picture", "lobby_avatar_default", {110, 110}, {0, 0, 0});
        pic->node()->AddComponent<IMGLoader>()->LoadIMG(addresses[i], false);
        avatars_.push_back(b);
    }
    for (size_t i = 0; i < avatars_.size(); ++i)
        avatars_[i]->scale =
            static_cast<int>(i) == chosen ? engine::Vec3{1.15f, 1.15f, 1} : engine::Vec3::One();
}

void ProfileProgress::OnEdited(const messages::ProfileEdited& answer) {
    ShowAvatars(answer.avatars, answer.av);
    if (!answer.ok) {
        editStatus->text = answer.msg;  // the server changed nothing
        return;
    }
    if (editStatus->text == "Saving...") editStatus->text = "Saved.";
    // The profile shows the account as the server now has it.
    if (ProfileController::Inst) ProfileController::Inst->ShowProfile();
}

}  // namespace client
