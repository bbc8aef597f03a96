#pragma once

// ReplayHost: plays a kept game again on the table screen. It hands the game's messages, as they
// arrived (or as the local table host made them, for a game played on this device), to the one
// dispatcher (the same routes, screens and animations as when it was played),
// at their own pace, to the result card with the game's dice mark. A bar on the table screen
// pauses and resumes ("ReplayPause"), goes on to the next turn's start and pauses there
// ("ReplayStep"), cycles the speed x1, x2, x4 ("ReplaySpeed") and leaves ("ReplayLeave"). While
// a replay runs nothing is sent (GS::replaying), and taps on the board and the seats stop at a
// veil over them until the result card shows.
//
//   ReplayHost* host = CreateReplayHost(world);
//   std::string error;
//   if (!host->Start(entry, error)) ...;

#include <cstddef>
#include <string>
#include <vector>

#include "client/core/game_history.h"
#include "client/core/gs.h"
#include "engine/component.h"

namespace engine {
class World;
class Node;
class Text;
}  // namespace engine

namespace client {

class ReplayHost : public engine::Component {
  public:
    static ReplayHost* Inst;
    // A wait longer than this between two messages (a player thinking, a table filling) is
    // shortened to it: the replay shows the game, not the waits.
    static constexpr int64_t kLongestGapMs = 3000;

    bool Start(const HistoryEntry& entry, std::string& error);
    bool active() const { return active_; }
    bool paused() const { return paused_; }
    int speed() const { return speed_; }
    // Messages handed on so far, of `total()`.
    size_t delivered() const { return next_; }
    size_t total() const { return messages_.size(); }

    void TogglePause();
    // Goes on to the next turn's start and pauses there.
    void StepTurn();
    // x1 -> x2 -> x4 -> x1: the messages and the animations both.
    void CycleSpeed();
    // Back to the lobby.
    void Leave();

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    struct Saved {
        GS::UserData userinfo;
        GS::GameData gameinfo;
        GS::BootData bootData;
        GS::GameType gameType = GS::GameType::ONLINE;
        int32_t maxPlayer = 0;
        bool isCanRejoin = false;
        bool localTable = false;
        std::vector<int32_t> localSeats;
        std::string localUserId;
    };

    void End();
    bool TableReady() const;
    void Deliver(size_t index);
    void BuildBar();
    void ShowState();

    bool active_ = false;
    bool paused_ = false;
    bool stepping_ = false;
    bool backToLobby_ = false;
    int speed_ = 1;
    size_t next_ = 0;
    double clockMs_ = 0;  // replay time, at the game's pace
    int64_t dueMs_ = 0;   // when the next message is due, in replay time
    std::vector<RecordedMessage> messages_;
    Saved saved_;
    engine::Node* bar_ = nullptr;
    engine::Node* veil_ = nullptr;
    engine::Text* pauseLabel_ = nullptr;
    engine::Text* speedLabel_ = nullptr;
    engine::Text* progress_ = nullptr;
};

// Makes the host on a persistent node (once; a second call returns the live one).
ReplayHost* CreateReplayHost(engine::World& world);

}  // namespace client
