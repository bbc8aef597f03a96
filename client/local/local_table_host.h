#pragma once

// LocalTableHost: plays a table on this device (against the computer, or pass-and-play) the way
// the game server plays one. It hands the records of the server's messages to the one dispatcher
// (the records the door decodes a server's messages into) and takes the table's requests ("RC",
// "MUK", "LT", "RJT") as their records from the connection, which routes them here while a local
// game runs, so the table screens and the turn controller are the online ones. It keeps its own
// clock, which stops while the app is in the background, and stores the game at every turn start
// so that it can be resumed after a restart.
//
//   LocalTableHost* host = CreateLocalTableHost(world);
//   std::string error;
//   if (!host->Start(setup, error)) ...;   // or host->Resume(error) for the stored game

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "client/local/local_game.h"
#include "client/local/local_messages.h"
#include "client/net/messages/requests.h"
#include "engine/component.h"
#include "rules/match.h"
#include "rules/pace.h"

namespace engine {
class World;
}

namespace client::local {

class LocalTableHost : public engine::Component {
  public:
    static LocalTableHost* Inst;

    // The waits, in seconds: the game's pace (rules/pace.h), which the game server waits by
    // default too, so a local table feels like an online one. After a move the next turn comes
    // once the move's animation is over (rules::pace::MoveWait).
    struct Timings {
        double load = rules::pace::kLoad;               // from the screen switch to the snapshot
        double start = rules::pace::kStart;             // from the snapshot to the first turn
        double computer = rules::pace::kComputerPause;  // before a computer's roll and its move
        double pass = rules::pace::kPass;               // after a roll that cannot be used
        int turn = 30;                                  // a turn's time, when it runs
    };
    Timings timings;
    // How often a computer seat answers a capture or the end in the chat (0 never, 1 always).
    double botChatChance = 0.3;

    bool Start(const LocalGameSetup& setup, std::string& error);
    // The stored game, from the start of the turn it was stored at.
    bool Resume(std::string& error);
    // The same set-up again, from the start (the result card's play again).
    bool Replay(std::string& error) { return Start(LocalGameSetup(setup_), error); }

    // A local game has the requests (from its start until the table is left).
    bool active() const { return active_; }
    bool running() const;
    bool paused() const { return paused_; }
    const rules::Match* match() const { return match_.get(); }
    const LocalGameSetup& setup() const { return setup_; }
    // Counts the turn starts announced so far.
    uint64_t turnNumber() const { return turnStamp_; }

    void TakeRequest(const messages::ClientRequest& request);
    // The faces the next rolls show, before the fair die takes over again (tests and demos).
    void QueueDice(std::vector<int> faces);
    void SeedDice(unsigned seed) { rng_.seed(seed); }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

  private:
    struct Pending {
        double due = 0;
        double wait = 0;
        uint64_t turn = 0;  // 0: not bound to a turn
        std::function<bool()> ready;
        std::function<void()> fn;
    };

    void Activate();
    void End();
    TableFacts Facts() const;
    const LocalSeat* Seat(int si) const;
    bool IsPerson(int si) const;
    int TurnSeconds(int si) const;
    int NextDie(const std::string& rollType = "normal");
    // Seat si's roll of a power type ("evenRoll", ...): its count goes down and the seat hears
    // it ("POWERSTABLE") before the roll; with none left, "POWEREMPTY" and the roll stays.
    void PowerRoll(int si, int power);
    void StartPowers();
    // Announces a message: logged, then handed to the dispatcher as the server's would be.
    void Emit(const messages::ServerRecord& record);
    void Later(double seconds, std::function<void()> fn, bool forTurn = true,
               std::function<bool()> ready = {});
    bool TableReady() const;
    void Play(const rules::MatchEvents& events);
    void FollowNewTurn();
    void RecordEnd(bool personWon);
    void Roll(int si);
    void Move(int si, int token);
    void Leave();
    void Rejoin(bool fromPlay);
    void Answer(const messages::ClientRequest& request);
    void Chat(const messages::ChatRequest& chat);
    bool BotAnswers();
    void AnswerCapture(int mover, int victim);
    void AnswerEnd(const std::vector<int>& ranking);

    bool active_ = false;
    bool paused_ = false;
    bool recorded_ = false;
    bool backToLobby_ = false;
    double clock_ = 0;
    double turnStartedAt_ = 0;
    uint64_t turnStamp_ = 0;
    std::vector<Pending> pending_;
    std::unique_ptr<rules::Match> match_;
    LocalGameSetup setup_;
    int ownSeat_ = 0;
    std::string ownId_;
    std::mt19937 rng_;
    std::deque<int> queued_;
    std::array<Powers, 4> powers_{};
    std::deque<messages::ClientRequest> inbox_;
};

// Makes the host on a persistent node (once; a second call returns the live one).
LocalTableHost* CreateLocalTableHost(engine::World& world);

}  // namespace client::local
