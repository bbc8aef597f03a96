#pragma once
// One table's game as the game server plays it: seats, the turn cycle (roll, move, captures,
// extra turns, the third six, time-outs), leaving, and the end with its ranking. It holds no
// clock: whoever drives it calls Continue() once a roll that passes or a move has been shown,
// and TimeOut() when the turn's time has run out.
#include <optional>
#include <string>
#include <vector>

#include "rules/board.h"

namespace rules {

// The score that ends a normal game and a quick one.
inline constexpr int kWinScore = 200;
inline constexpr int kQuickWinScore = 100;

// The win score a table announces ("winScore", a whole number as text, as its snapshot carries
// it); `fallback` when it announces none above 0.
int WinScoreOfTable(const std::string& announced, int fallback);

struct MatchSettings {
    int winScore = kWinScore;
    int captureBonus = 20;
    int homeBonus = 10;
    int maxMissedTurns = 4;
};

struct Seat {
    int si = 0;
    bool person = false;  // played by someone on the device (a computer seat otherwise)
    bool left = false;
    Tokens tokens{kStartPos, kStartPos, kStartPos, kStartPos};
    int captures = 0;
    int timeOutCount = 0;
};

enum class Stage { Roll, Move, Moving, Passing };

struct Turn {
    int seat = -1;
    Stage stage = Stage::Roll;
    int dice = 0;
    int sixes = 0;
    // Decided when the move is made, applied by Continue().
    bool won = false;
    bool again = false;
    int nextSixes = 0;
};

// What happened, in the order the server announces it.
struct MatchEvent {
    enum class Kind { TurnStart, Roll, Move, Kill, TimeOut, Left, Result, Abandoned };
    Kind kind = Kind::TurnStart;
    int si = -1;
    int token = -1;
    int dice = 0;
    int score = 0;
    int timeOutCount = 0;
    int from = 0;                // Kill: the position the captured token stood at
    bool timedOut = false;       // Left: removed after too many missed turns
    std::vector<int> ranking{};  // Result: seats in rank order
};

using MatchEvents = std::vector<MatchEvent>;

enum class Status { Running, Finished };

class Match {
  public:
    // maxSeat 2 seats its players at 0 and 2; 4 at 0..3. `present` lists the seats taken.
    Match(int maxSeat, const std::vector<int>& present, MatchSettings settings = {});

    int maxSeat() const { return maxSeat_; }
    const std::vector<int>& seatOrder() const { return order_; }
    const MatchSettings& settings() const { return settings_; }
    Status status() const { return status_; }
    const std::optional<Turn>& turn() const { return turn_; }
    int lastDice() const { return lastDice_; }
    const std::vector<int>& leaveOrder() const { return leaveOrder_; }
    const std::vector<int>& ranking() const { return ranking_; }

    // Null for a seat nobody sits at.
    const Seat* seat(int si) const;
    Seat* seat(int si);
    std::vector<const Seat*> activeSeats() const;
    std::vector<Piece> pieces() const;
    int scoreOf(const Seat& seat) const;

    // The first turn goes to the first active seat.
    void Begin(MatchEvents& out);
    // Each returns the reason when the request is refused (nothing changes then).
    std::optional<std::string> Roll(int si, int dice, MatchEvents& out);
    std::optional<std::string> Move(int si, int token, MatchEvents& out);
    // After the die that passes or the move has been shown: the next turn or the result.
    void Continue(MatchEvents& out);
    // The running turn's time ran out (only while the seat may still roll or move).
    void TimeOut(MatchEvents& out);
    // A seat leaves a started game and forfeits it.
    void Leave(int si, MatchEvents& out);

    // Restores a stored game; the caller has checked the values.
    void Restore(const std::vector<Seat>& seats, std::optional<Turn> turn, int lastDice,
                 std::vector<int> leaveOrder);

  private:
    void startTurn(int si, int sixes, MatchEvents& out);
    void nextTurn(int fromSi, MatchEvents& out);
    int nextSeatAfter(int si) const;
    void removeSeat(int si, bool timedOut, MatchEvents& out);
    void finish(int winnerSi, MatchEvents& out);
    bool hasPersons() const;

    int maxSeat_;
    std::vector<int> order_;
    MatchSettings settings_;
    std::vector<std::optional<Seat>> seats_;
    Status status_ = Status::Running;
    std::optional<Turn> turn_;
    int lastDice_ = 1;
    std::vector<int> leaveOrder_;
    std::vector<int> ranking_;
    bool anyPerson_ = false;
};

}  // namespace rules
