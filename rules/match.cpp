/*
 * Runs one game as a state machine over `turn_` and reports each change by appending events to the
 * caller's list. Begin() opens the first turn; Roll() moves the stage from Roll to Move or
 * Passing, and Move() from Move to Moving. Continue() then applies what those two decided: same
 * seat again, next seat or the end. Time-outs and leaving cut into that cycle through
 * removeSeat(), and finish() ranks the seats and stops the game.
 */
#include "rules/match.h"

#include <charconv>

#include <algorithm>

namespace rules {

// The whole text must be a number: "150" gives 150, while "150x" stops short of the end, "" and an
// overflowing number set an error, and "-5" is not above 0, so all of these give `fallback`.
int WinScoreOfTable(const std::string& announced, int fallback) {
    int value = 0;
    const char* end = announced.data() + announced.size();
    auto [ptr, ec] = std::from_chars(announced.data(), end, value);
    return ec == std::errc() && ptr == end && value > 0 ? value : fallback;
}

// Any `maxSeat` but 2 counts as 4. `seats_` has four slots in both cases, so a seat number is also
// its index.
Match::Match(int maxSeat, const std::vector<int>& present, MatchSettings settings)
    : maxSeat_(maxSeat == 2 ? 2 : 4),
      order_(maxSeat_ == 2 ? std::vector<int>{0, 2} : std::vector<int>{0, 1, 2, 3}),
      settings_(settings),
      seats_(4) {
    // A number outside `order_` is skipped, such as seat 1 at a table for two; a duplicate just
    // fills the same slot again.
    for (int si : present) {
        if (std::find(order_.begin(), order_.end(), si) == order_.end()) continue;
        seats_[si] = Seat{.si = si};
    }
}

const Seat* Match::seat(int si) const {
    if (si < 0 || si > 3 || !seats_[si]) return nullptr;
    return &*seats_[si];
}

Seat* Match::seat(int si) {
    if (si < 0 || si > 3 || !seats_[si]) return nullptr;
    return &*seats_[si];
}

std::vector<const Seat*> Match::activeSeats() const {
    std::vector<const Seat*> out;
    for (int si : order_)
        if (seats_[si] && !seats_[si]->left) out.push_back(&*seats_[si]);
    return out;
}

std::vector<Piece> Match::pieces() const {
    std::vector<Piece> out;
    for (const Seat* s : activeSeats()) out.push_back({s->si, s->tokens});
    return out;
}

// Steps count from position 1, so a token at 11 gives 10. With the default bonuses, that token and
// one capture make 30. Nothing is stored, so a captured token's steps vanish from its owner's
// score at once.
int Match::scoreOf(const Seat& s) const {
    int steps = 0;
    int home = 0;
    for (int pos : s.tokens) {
        steps += std::max(0, pos - 1);
        if (pos == kHomePos) ++home;
    }
    return steps + s.captures * settings_.captureBonus + home * settings_.homeBonus;
}

bool Match::hasPersons() const {
    for (const Seat* s : activeSeats())
        if (s->person) return true;
    return false;
}

void Match::Begin(MatchEvents& out) {
    // Recorded once, so that removeSeat() can tell a game whose last person left from one that
    // only ever had computer seats.
    anyPerson_ = hasPersons();
    const auto active = activeSeats();
    if (active.size() < 2) return finish(active.empty() ? -1 : active[0]->si, out);
    startTurn(active[0]->si, 0, out);
}

void Match::startTurn(int si, int sixes, MatchEvents& out) {
    turn_ = Turn{.seat = si, .stage = Stage::Roll, .sixes = sixes};
    out.push_back({.kind = MatchEvent::Kind::TurnStart, .si = si});
}

// Looks up `si` in `order_` and not among the active seats, so it also works for a seat that has
// just left. With four seats, 3 wraps round to 0. The last step of the loop comes back to `si`
// itself.
int Match::nextSeatAfter(int si) const {
    const auto start = std::find(order_.begin(), order_.end(), si) - order_.begin();
    const int n = static_cast<int>(order_.size());
    for (int k = 1; k <= n; ++k) {
        const int next = order_[(start + k) % n];
        if (seats_[next] && !seats_[next]->left) return next;
    }
    return -1;
}

void Match::nextTurn(int fromSi, MatchEvents& out) {
    const auto active = activeSeats();
    if (active.size() < 2) return finish(active.empty() ? -1 : active[0]->si, out);
    startTurn(nextSeatAfter(fromSi), 0, out);
}

std::optional<std::string> Match::Roll(int si, int dice, MatchEvents& out) {
    if (status_ != Status::Running || !turn_ || turn_->seat != si) return "not this seat's turn";
    if (turn_->stage != Stage::Roll) return "the die was already rolled";
    if (dice < 1 || dice > 6) return "no such face";
    Seat& s = *seat(si);
    // Rolling clears the count, so missed turns add up only while the seat does not roll.
    s.timeOutCount = 0;
    turn_->dice = dice;
    // Two sixes before this one make 3, and the turn passes without a move; any other face starts
    // the count again.
    turn_->sixes = dice == 6 ? turn_->sixes + 1 : 0;
    lastDice_ = dice;
    out.push_back({.kind = MatchEvent::Kind::Roll, .si = si, .dice = dice});
    // A third six in a row, or no token that can move: the turn passes once the die has shown.
    const bool passes = turn_->sixes >= 3 || MovableTokens(s.tokens, dice).empty();
    turn_->stage = passes ? Stage::Passing : Stage::Move;
    return std::nullopt;
}

std::optional<std::string> Match::Move(int si, int token, MatchEvents& out) {
    if (status_ != Status::Running || !turn_ || turn_->seat != si) return "not this seat's turn";
    if (turn_->stage != Stage::Move) return "no roll to move with";
    if (token < 0 || token >= kTokens) return "token out of range";
    Seat& s = *seat(si);
    const int dice = turn_->dice;
    if (!IsMovable(s.tokens[token], dice)) return "token cannot move with this roll";
    const auto board = pieces();
    // Looked up before the token advances, because FindCapture() is given the old positions
    // together with the roll.
    const auto capture = FindCapture(board, si, token, dice);
    s.tokens[token] += dice;
    Seat* victim = capture ? seat(capture->seat) : nullptr;
    // Saved before the reset below, since the Kill event reports where the token stood.
    const int victimAt = victim ? victim->tokens[capture->token] : 0;
    if (victim) {
        victim->tokens[capture->token] = kStartPos;
        s.captures += 1;
    }
    turn_->stage = Stage::Moving;
    out.push_back({.kind = MatchEvent::Kind::Move,
                   .si = si,
                   .token = token,
                   .dice = dice,
                   .score = scoreOf(s)});
    if (victim)
        out.push_back({.kind = MatchEvent::Kind::Kill,
                       .si = capture->seat,
                       .token = capture->token,
                       .score = scoreOf(*victim),
                       .from = victimAt});
    const bool reachedHome = s.tokens[token] == kHomePos;
    const bool allHome =
        std::all_of(s.tokens.begin(), s.tokens.end(), [](int p) { return p == kHomePos; });
    // Checked after the capture and the steps are booked, so both can bring the winning points in
    // this very move.
    turn_->won = scoreOf(s) >= settings_.winScore || allHome;
    turn_->again = dice == 6 || victim || reachedHome;
    // A six hands its count on to the extra roll; an extra roll earned by a capture or a token
    // home with another face starts from 0.
    turn_->nextSixes = dice == 6 ? turn_->sixes : 0;
    return std::nullopt;
}

void Match::Continue(MatchEvents& out) {
    if (status_ != Status::Running || !turn_) return;
    // A copy, because startTurn() overwrites `turn_` and finish() empties it.
    const Turn t = *turn_;
    // `won` is tested before `again`, so a winning six ends the game instead of giving another
    // roll.
    if (t.stage == Stage::Passing) return nextTurn(t.seat, out);
    if (t.stage != Stage::Moving) return;
    if (t.won) return finish(t.seat, out);
    if (t.again) return startTurn(t.seat, t.nextSixes, out);
    nextTurn(t.seat, out);
}

void Match::TimeOut(MatchEvents& out) {
    if (status_ != Status::Running || !turn_) return;
    if (turn_->stage != Stage::Roll && turn_->stage != Stage::Move) return;
    Seat& s = *seat(turn_->seat);
    turn_->stage = Stage::Passing;
    s.timeOutCount += 1;
    out.push_back({.kind = MatchEvent::Kind::TimeOut, .si = s.si, .timeOutCount = s.timeOutCount});
    if (s.timeOutCount >= settings_.maxMissedTurns)
        removeSeat(s.si, true, out);
    else
        nextTurn(s.si, out);
}

void Match::Leave(int si, MatchEvents& out) {
    if (status_ != Status::Running) return;
    removeSeat(si, false, out);
}

void Match::removeSeat(int si, bool timedOut, MatchEvents& out) {
    Seat* s = seat(si);
    if (!s || s->left) return;
    s->left = true;
    leaveOrder_.push_back(si);
    out.push_back({.kind = MatchEvent::Kind::Left, .si = si, .timedOut = timedOut});
    // This comes before the count of active seats: computer seats may still be there, but they do
    // not play on without a person.
    if (anyPerson_ && !hasPersons()) {
        // Nobody is left to play: the game closes without a result.
        status_ = Status::Finished;
        turn_.reset();
        out.push_back({.kind = MatchEvent::Kind::Abandoned});
        return;
    }
    const auto active = activeSeats();
    if (active.size() < 2) return finish(active[0]->si, out);
    // The turn moves on only if the leaver held it; otherwise the running turn goes on untouched.
    if (turn_ && turn_->seat == si) nextTurn(si, out);
}

// Ranks the winner first, then the remaining seats by score with ties to the lower seat number,
// then the leavers, last to leave first. With winner 0, seat 2 still playing and `leaveOrder_` {1,
// 3}, the ranking is 0, 2, 3, 1. A winner of -1 adds no entry.
void Match::finish(int winnerSi, MatchEvents& out) {
    if (status_ == Status::Finished) return;
    std::vector<const Seat*> rest;
    for (const Seat* s : activeSeats())
        if (s->si != winnerSi) rest.push_back(s);
    std::stable_sort(rest.begin(), rest.end(), [&](const Seat* a, const Seat* b) {
        const int sa = scoreOf(*a), sb = scoreOf(*b);
        return sa != sb ? sa > sb : a->si < b->si;
    });
    ranking_.clear();
    if (seat(winnerSi) && !seat(winnerSi)->left) ranking_.push_back(winnerSi);
    for (const Seat* s : rest) ranking_.push_back(s->si);
    for (auto it = leaveOrder_.rbegin(); it != leaveOrder_.rend(); ++it) ranking_.push_back(*it);
    status_ = Status::Finished;
    turn_.reset();
    out.push_back({.kind = MatchEvent::Kind::Result, .ranking = ranking_});
}

void Match::Restore(const std::vector<Seat>& seats, std::optional<Turn> turn, int lastDice,
                    std::vector<int> leaveOrder) {
    // Emptied first, so that a seat missing from the stored list does not keep its old occupant.
    for (auto& s : seats_) s.reset();
    for (const Seat& s : seats)
        if (s.si >= 0 && s.si < 4) seats_[s.si] = s;
    turn_ = turn;
    lastDice_ = lastDice;
    leaveOrder_ = std::move(leaveOrder);
    // Counts persons who have already left too, as the stored seats include them.
    anyPerson_ = std::any_of(seats.begin(), seats.end(), [](const Seat& s) { return s.person; });
    status_ = Status::Running;
}

}  // namespace rules
