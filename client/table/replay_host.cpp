#include "client/table/replay_host.h"

#include <algorithm>

#include <fmt/format.h>

#include "client/net/message_receiver.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/table_ui_kit.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

ReplayHost* ReplayHost::Inst = nullptr;

namespace {

using engine::Color;

bool OnTableScreen(const std::string& screen) {
    return screen == "LudoPlay" || screen == "LudoPlayDiceLess";
}

std::string EventOf(const RecordedMessage& m) {
    const auto it = m.envelope.find("en");
    return it != m.envelope.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The messages that open the table screen themselves; every later one waits for it.
bool OpensTable(const std::string& en) {
    return en == "GTI" || en == "PSCO" || en == "RJT_GTI";
}

GS::GameType TypeOf(const std::string& kind) {
    if (kind == "diceLess") return GS::GameType::DICELESS;
    if (kind == "private") return GS::GameType::PLAYWITHFRIENDS;
    return GS::GameType::ONLINE;
}

// The user a table's first message ("GTI", "RJT_GTI") is for: the device's player of a local game.
std::string UserOf(const RecordedMessage& first) {
    const Json& data = first.envelope.value("data", Json::object());
    const auto it = data.find("uid");
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// How long, in replay time, the table screen may take to open before the replay gives up.
constexpr double kOpenWaitMs = 15000;

}  // namespace

void ReplayHost::Awake() {
    engine::KeepFirstInstance(Inst, this);
}

void ReplayHost::OnDestroy() {
    if (Inst == this && active_) End();
    engine::ReleaseInstance(Inst, this);
}

bool ReplayHost::Start(const HistoryEntry& entry, std::string& error) {
    GS* gs = GS::Inst;
    if (!gs) {
        error = "no game state";
        return false;
    }
    if (active_) {
        error = "a replay is already running";
        return false;
    }
    if (!entry.Replayable()) {
        error = "this game was kept without its moves";
        return false;
    }
    if (gs->localTable || OnTableScreen(world().screenName())) {
        error = "a game is being played";
        return false;
    }
    messages_ = entry.messages;
    saved_ = Saved{gs->userinfo,    gs->gameinfo,   gs->bootData,   gs->gameType,   gs->MaxPlayer,
                   gs->isCanRejoin, gs->localTable, gs->localSeats, gs->localUserId};
    gs->replaying = true;
    if (entry.kind == "local") {
        // Seated as when it was played here: the seats of the people at this device, the id its
        // messages name the player by.
        gs->localTable = true;
        gs->localSeats = entry.localSeats;
        gs->localUserId = UserOf(messages_.front());
    }
    gs->replayMark = entry.diceMark;
    gs->gameType = TypeOf(entry.kind);
    gs->isCanRejoin = false;
    active_ = true;
    paused_ = stepping_ = backToLobby_ = false;
    speed_ = 1;
    next_ = 0;
    clockMs_ = 0;
    dueMs_ = 0;
    bar_ = veil_ = nullptr;
    world().clock().timeScale = 1;
    engine::log::Info("replay: {} messages of the {} game of {}", messages_.size(), entry.kind,
                      entry.endedAtMs);
    return true;
}

void ReplayHost::End() {
    active_ = false;
    messages_.clear();
    world().clock().timeScale = 1;
    if (GS* gs = GS::Inst) {
        gs->replaying = false;
        gs->replayMark.clear();
        gs->userinfo = saved_.userinfo;
        gs->gameinfo = saved_.gameinfo;
        gs->bootData = saved_.bootData;
        gs->gameType = saved_.gameType;
        gs->MaxPlayer = saved_.maxPlayer;
        gs->isCanRejoin = saved_.isCanRejoin;
        gs->localTable = saved_.localTable;
        gs->localSeats = saved_.localSeats;
        gs->localUserId = saved_.localUserId;
    }
    bar_ = veil_ = nullptr;
    backToLobby_ = true;
    engine::log::Info("replay: closed");
}

void ReplayHost::TogglePause() {
    if (!active_ || next_ >= messages_.size()) return;
    paused_ = !paused_;
    stepping_ = false;
    ShowState();
}

void ReplayHost::StepTurn() {
    if (!active_ || next_ >= messages_.size()) return;
    paused_ = false;
    stepping_ = true;
    ShowState();
}

void ReplayHost::CycleSpeed() {
    if (!active_) return;
    speed_ = speed_ >= 4 ? 1 : speed_ * 2;
    world().clock().timeScale = speed_;
    ShowState();
}

void ReplayHost::Leave() {
    if (!active_) return;
    world().LoadScreen("Dashboard");
}

bool ReplayHost::TableReady() const {
    return OnTableScreen(world().screenName()) && GameManager::Inst && LudoMatchController::Inst;
}

void ReplayHost::Deliver(size_t index) {
    const RecordedMessage& m = messages_[index];
    const std::string en = EventOf(m);
    DeliverServerMessage(m.envelope);
    // The result card is the replay's end: its buttons are the player's again.
    if (en == "WD" && veil_) veil_->scale = engine::Vec3::Zero();
    if (stepping_ && en == "UTS") {
        stepping_ = false;
        paused_ = true;
    }
}

void ReplayHost::BuildBar() {
    using namespace table_ui;
    engine::Node* root = world().Roots().back();
    engine::Node* ui = root->AddChild("ReplayUI");
    ui->AddComponent<engine::Canvas>();
    ui->order = 30;  // over the table and its popups
    // Taps on the board, the dice and the seats stop here: the game is over.
    veil_ = ui->AddChild("ReplayVeil");
    AddImage(veil_, "Veil", "", {1080, 1920}, {}, Color{0, 0, 0, 0})->raycastTarget = true;
    // Over the top bar, whose buttons are the live game's (the foot of the screen is the banner's).
    bar_ = Place(ui, "ReplayBar", {0, 885, 0});
    AddImage(bar_, "Back", "", {1080, 150}, {}, Color{20, 16, 48, 255})->raycastTarget = true;
    auto click = [this](const std::string& name) {
        if (name == "ReplayPause") TogglePause();
        if (name == "ReplayStep") StepTurn();
        if (name == "ReplaySpeed") CycleSpeed();
        if (name == "ReplayLeave") Leave();
    };
    auto label = [](engine::Button* b) {
        return b->node()->GetComponentInChildren<engine::Text>();
    };
    pauseLabel_ = label(AddButton(bar_, "ReplayPause", "table_button_blue", {230, 110},
                                  {-390, 0, 0}, click, "PAUSE", 38));
    AddButton(bar_, "ReplayStep", "table_button_blue", {230, 110}, {-145, 0, 0}, click, "STEP", 38);
    speedLabel_ = label(AddButton(bar_, "ReplaySpeed", "table_button_green", {150, 110}, {60, 0, 0},
                                  click, "x1", 40));
    progress_ = AddText(bar_, "ReplayProgress", "", 30, {170, 100}, {225, 0, 0}, Color::White());
    AddButton(bar_, "ReplayLeave", "table_button_red", {200, 110}, {420, 0, 0}, click, "LEAVE", 38);
    ShowState();
}

void ReplayHost::ShowState() {
    if (!bar_) return;
    const bool over = next_ >= messages_.size();
    if (pauseLabel_) pauseLabel_->text = paused_ ? "PLAY" : "PAUSE";
    if (speedLabel_) speedLabel_->text = fmt::format("x{}", speed_);
    if (progress_) progress_->text = over ? "Replay\nover" : paused_ ? "Paused" : "Replay";
    // At the end only leaving is left to do (and the result card's own buttons).
    for (const char* name : {"ReplayPause", "ReplayStep"})
        if (engine::Node* b = bar_->Find(name))
            b->scale = over ? engine::Vec3::Zero() : engine::Vec3::One();
}

void ReplayHost::Update() {
    if (Inst != this) return;
    // Online the server's "IC" closes the overlay once the lobby shows; a replay has no server.
    if (backToLobby_ && world().screenName() == "Dashboard") {
        backToLobby_ = false;
        DeliverServerRecord(messages::LobbyReady{});
    }
    if (!active_) return;
    const bool onTable = OnTableScreen(world().screenName());
    if (onTable && (!bar_ || !world().FindNode("ReplayBar"))) BuildBar();
    // The table was left (the bar's LEAVE, the result card's LOBBY, the table's exit).
    if (bar_ && !onTable && !world().FindNode("ReplayBar")) return End();
    if (paused_) return;
    clockMs_ += world().clock().deltaTime * 1000;
    while (active_ && next_ < messages_.size()) {
        const std::string en = EventOf(messages_[next_]);
        if (next_ > 0 && !OpensTable(en) && !TableReady()) {
            // The wait for the screen is not the game's: the clock holds.
            if (clockMs_ - dueMs_ > kOpenWaitMs) {
                engine::log::Error("replay: the table screen did not open; replay closed");
                return End();
            }
            break;
        }
        if (clockMs_ < dueMs_) break;
        const size_t i = next_++;
        if (next_ < messages_.size())
            dueMs_ +=
                std::clamp<int64_t>(messages_[next_].atMs - messages_[i].atMs, 0, kLongestGapMs);
        Deliver(i);
        if (paused_) break;
    }
    if (next_ >= messages_.size() || paused_) ShowState();
}

ReplayHost* CreateReplayHost(engine::World& world) {
    if (ReplayHost::Inst) return ReplayHost::Inst;
    engine::Node* node = world.persistentRoot().AddChild("ReplayHost");
    node->DontDestroyOnLoad();
    return node->AddComponent<ReplayHost>();
}

}  // namespace client
