/*
 * Plays a local game on the device in the place of the game server. Requests from the table screen
 * arrive through a route into inbox_, rules::Match decides them, and its events go out as server
 * records through Emit. Start and Resume build the match and call Activate; from then on Update
 * answers the inbox, advances clock_ and runs the plans in pending_ that are due. Play is the hub:
 * it emits the events of one step and plans the next with Later, so a game moves on as a chain of
 * plans across frames. End takes the routes away again.
 */
#include "client/local/local_table_host.h"

#include <map>

#include <algorithm>
#include <cmath>

#include "client/core/gs.h"
#include "client/local/local_game_store.h"
#include "client/local/offline_results.h"
#include "client/net/local_route.h"
#include "client/net/message_receiver.h"
#include "client/net/messages/record_encode.h"
#include "client/net/messages/record_log.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/table_services.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "rules/computer_player.h"

namespace client::local {

LocalTableHost* LocalTableHost::Inst = nullptr;

namespace {
constexpr int kUntimedTurnSeconds = 3600;  // people's turns without a timer: the ring stays full
constexpr const char* kTableId = "local";
// A quick game goes to its own score whatever setup.winScore says. The set-up itself is not
// changed, so both values are stored and a resumed game comes out the same.
rules::MatchSettings Settings(const LocalGameSetup& setup) {
    return rules::MatchSettings{.winScore = setup.quick ? rules::kQuickWinScore : setup.winScore};
}
}  // namespace

void LocalTableHost::Awake() {
    engine::KeepFirstInstance(Inst, this);
    rng_.seed(std::random_device{}());
}

// End runs while Inst still points here and removes the routes, whose functions hold `this`. Left
// in place, they would call into a destroyed object.
void LocalTableHost::OnDestroy() {
    if (Inst == this && active_) End();
    engine::ReleaseInstance(Inst, this);
}

// False before the first game as well as after the end, so callers may use the match once this is
// true.
bool LocalTableHost::running() const {
    return match_ && match_->status() == rules::Status::Running;
}

// Faces outside 1 to 6 are dropped without a word: {6, 0, 3} queues 6 and 3. Activate empties the
// queue, so faces must be queued after Start or Resume.
void LocalTableHost::QueueDice(std::vector<int> faces) {
    for (int f : faces)
        if (f >= 1 && f <= 6) queued_.push_back(f);
}

// A queued face goes before everything else, even the roll type: with 5 queued, an "evenRoll"
// gives 5. A roll type that is not in the table below is an ordinary roll of 1 to 6.
int LocalTableHost::NextDie(const std::string& rollType) {
    if (!queued_.empty()) {
        const int f = queued_.front();
        queued_.pop_front();
        return f;
    }
    // The faces of each kind of roll, as the server's: even 2 4 6, odd 1 3 5, high 4 5 6, low 1
    // 2 3.
    static const std::map<std::string, std::vector<int>> faces = {{"evenRoll", {2, 4, 6}},
                                                                  {"oddRoll", {1, 3, 5}},
                                                                  {"highRoll", {4, 5, 6}},
                                                                  {"lowRoll", {1, 2, 3}}};
    auto it = faces.find(rollType);
    if (it == faces.end()) return std::uniform_int_distribution<int>(1, 6)(rng_);
    const auto& f = it->second;
    // Both bounds of the distribution are included, so the upper one is the last index: 0 to 2 for
    // three faces.
    return f[std::uniform_int_distribution<size_t>(0, f.size() - 1)(rng_)];
}

// Asks IsPerson, so setup_ must be filled first. Computers and empty seats get zeros. Resume does
// not call this, as it takes the stored counts.
void LocalTableHost::StartPowers() {
    for (int si = 0; si < 4; ++si)
        powers_[static_cast<size_t>(si)] = IsPerson(si) ? kStartPowers : Powers{};
}

// `power` is an index in the order of kPowerRolls. With none left, the player is told so and no
// die is rolled, so the turn still waits for a roll.
void LocalTableHost::PowerRoll(int si, int power) {
    Powers& mine = powers_[static_cast<size_t>(si)];
    if (mine[static_cast<size_t>(power)] <= 0)
        return Emit(messages::PowerEmpty{
            .si = si,
            .msg = messages::Field<std::string>::Of("You have no power of this kind left.")});
    // `mine` refers into powers_, so the lower count is what the next turn start stores and sends.
    --mine[static_cast<size_t>(power)];
    Emit(messages::PowerTable{.powers = CountsOf(mine)});
    rules::MatchEvents events;
    if (auto refused = match_->Roll(si, NextDie(kPowerRolls[power]), events))
        engine::log::Info("local table: roll of seat {} refused: {}", si, *refused);
    Play(events);
}

const LocalSeat* LocalTableHost::Seat(int si) const {
    return SeatInfo(setup_.seats, si);
}

// A seat number that is not at the table, such as -1, counts as no person.
bool LocalTableHost::IsPerson(int si) const {
    const LocalSeat* s = Seat(si);
    return s && s->person;
}

// With personTimer off, a person gets the long untimed value. With it on, a quick game gives 20
// seconds and a normal one timings.turn, but at least 1. Computers take the second path whatever
// personTimer says; their time is only shown, since FollowNewTurn plans no time-out for them.
int LocalTableHost::TurnSeconds(int si) const {
    if (IsPerson(si) && !setup_.personTimer) return kUntimedTurnSeconds;
    return setup_.quick ? kQuickTurnSeconds : std::max(1, timings.turn);
}

// Needs match_. The result refers to match_ and setup_ but copies powers_, so build it anew for
// each record: one kept across a power roll would show the old counts, and one kept across Start
// would refer to a match that is gone.
TableFacts LocalTableHost::Facts() const {
    return TableFacts{*match_, setup_.seats, ownSeat_, ownId_, kTableId, powers_, setup_.quick};
}

void LocalTableHost::Emit(const messages::ServerRecord& record) {
    const std::string text = messages::LogText(record);
    if (text.empty())
        engine::log::Info("local table: {}", messages::EventOf(record));
    else
        engine::log::Info("local table: {} {}", messages::EventOf(record), text);
    // Kept as the server's message, like an online table's, for the game's replay.
    if (GS* gs = GS::Inst)
        if (std::optional<Json> envelope = messages::EncodeServerRecord(record))
            gs->tableTape.Keep(messages::EventOf(record), *envelope,
                               static_cast<int64_t>(world().clock().realTime * 1000));
    DeliverServerRecord(record);
}

// Plans run from Update, not from here. One made for a turn carries the current turnStamp_ and is
// dropped when that number changes: a plan made at stamp 7 is void once a turn start raises it to
// 8. Stamp 0 marks a plan that outlives turns. `ready` holds a plan back until it returns true.
void LocalTableHost::Later(double seconds, std::function<void()> fn, bool forTurn,
                           std::function<bool()> ready) {
    Pending p;
    // Measured on clock_, which stands still while the game is paused, so a pause does not use up
    // a player's time.
    p.due = clock_ + seconds;
    p.wait = seconds;
    p.turn = forTurn ? turnStamp_ : 0;
    p.ready = std::move(ready);
    p.fn = std::move(fn);
    pending_.push_back(std::move(p));
}

// The screen's name alone is not enough: records sent before both table objects exist would find
// nobody to show them.
bool LocalTableHost::TableReady() const {
    return world().screenName() == "LudoPlay" && GameManager::Inst && LudoMatchController::Inst;
}

// The part Start and Resume share. It reads setup_, so that must be set before. The own seat
// becomes the first person in the list; localSeats gets every person, since at a pass-and-play
// table they all play from this device.
void LocalTableHost::Activate() {
    GS* gs = GS::Inst;
    ownSeat_ = -1;
    if (gs) {
        gs->localTable = true;
        gs->localSeats.clear();
    }
    for (const LocalSeat& s : setup_.seats) {
        if (!s.person) continue;
        if (ownSeat_ < 0) ownSeat_ = s.si;
        if (gs) gs->localSeats.push_back(s.si);
    }
    // A table of computers only is watched from its first seat.
    if (ownSeat_ < 0) ownSeat_ = setup_.seats.front().si;
    // A player without an account id still needs one, because IdFor marks the own seat with it.
    ownId_ = gs && !gs->userinfo.ID.empty() ? gs->userinfo.ID : "offline-player";
    if (gs) gs->localUserId = ownId_;
    if (gs) {
        gs->gameType = GS::GameType::ONLINE;
        gs->isCanRejoin = false;
        gs->isAppPause = false;
    }
    // Plans, requests and queued faces of the table before would otherwise act on the new match.
    pending_.clear();
    inbox_.clear();
    queued_.clear();
    paused_ = false;
    backToLobby_ = false;
    recorded_ = false;
    active_ = true;
    // From here the table screen's requests come to this host instead of going to the server,
    // until End clears the route.
    SetLocalRequestRoute([this](const messages::ClientRequest& request) { TakeRequest(request); });
    table_services::SetLocalReplay([this](std::string& error) { return Replay(error); });
}

// Leaves match_ in place and only stops Update from working on it. It is called from within
// Update, so the loops there test active_ after a step that may have ended the table.
void LocalTableHost::End() {
    active_ = false;
    pending_.clear();
    SetLocalRequestRoute({});
    table_services::SetLocalReplay({});
    if (GS::Inst) {
        GS::Inst->localTable = false;
        GS::Inst->localSeats.clear();
    }
    // Tells Update to send LobbyReady once the lobby shows; End itself runs too early for that.
    backToLobby_ = true;
    engine::log::Info("local table: closed");
}

// The set-up is checked before anything is changed, so a refused one leaves the present table and
// the stored game as they were.
bool LocalTableHost::Start(const LocalGameSetup& setup, std::string& error) {
    error = CheckSetup(setup);
    if (!error.empty()) return false;
    setup_ = setup;
    // Activate takes the first person as the own seat and AnswerEnd the first computer as the
    // speaker, so the order decides both.
    std::sort(setup_.seats.begin(), setup_.seats.end(),
              [](const LocalSeat& a, const LocalSeat& b) { return a.si < b.si; });
    std::vector<int> present;
    for (const LocalSeat& s : setup_.seats) present.push_back(s.si);
    match_ = std::make_unique<rules::Match>(setup_.maxSeat, present, Settings(setup_));
    // The match is built from seat numbers alone and has to be told who is a person. Resume gets
    // this from the stored seats instead.
    for (const LocalSeat& s : setup_.seats) match_->seat(s.si)->person = s.person;
    Activate();
    StartPowers();
    // The new game takes the place of the stored one now, and the first turn start stores it.
    // Until then there is nothing to resume.
    ForgetStoredGame();
    engine::log::Info("local table: {} game of {} seats started", ModeName(setup_.mode),
                      setup_.seats.size());
    Emit(TableInfoOf(Facts()));
    Emit(messages::PlayScreenOpen{});
    // The board goes out only after the table screen is ready plus the load time, and the match
    // begins a further timings.start later. Sending the snapshot right after PlayScreenOpen would
    // come before there is a table to fill.
    Later(
        timings.load,
        [this] {
            Emit(TableSnapshotOf(Facts()));
            Later(timings.start, [this] {
                rules::MatchEvents events;
                match_->Begin(events);
                Play(events);
            });
        },
        true, [this] { return TableReady(); });
    return true;
}

// Unlike Start, this keeps the stored text, so a game closed again while it loads can still be
// resumed. The exact reason for a refusal is in the log from LoadStoredGame; `error` says only
// that there is no game.
bool LocalTableHost::Resume(std::string& error) {
    auto stored = LoadStoredGame();
    if (!stored) {
        error = "there is no game to resume";
        return false;
    }
    setup_ = stored->setup;
    std::vector<int> present;
    for (const LocalSeat& s : setup_.seats) present.push_back(s.si);
    match_ = std::make_unique<rules::Match>(setup_.maxSeat, present, Settings(setup_));
    // Only the seat and its sixes are given for the turn, as no rolled die is stored. The player
    // rolls anew even if the die had already been rolled when the app closed.
    match_->Restore(stored->seats, rules::Turn{.seat = stored->turnSeat, .sixes = stored->sixes},
                    stored->lastDice, stored->leaveOrder);
    Activate();
    powers_ = stored->powers;
    engine::log::Info("local table: the stored {} game resumed", ModeName(setup_.mode));
    // The snapshot brings the board back; the turn it was stored at then starts again.
    Emit(RejoinOf(Facts(), false, -1, 0, TurnSeconds(stored->turnSeat)));
    Later(
        timings.start,
        [this] {
            // The same steps Play takes at a turn start, except for storing, since the stored text
            // already holds this very turn. The stamp is raised before FollowNewTurn so that its
            // plan belongs to the new turn.
            ++turnStamp_;
            turnStartedAt_ = clock_;
            Emit(TurnStartOf(Facts(), TurnSeconds(match_->turn()->seat)));
            FollowNewTurn();
        },
        true, [this] { return TableReady(); });
    return true;
}

// Works in two passes: the loop emits the events in order, then the code below plans at most one
// next step. The match has applied all the events before this is called, so Facts shows the board
// after the last of them. An empty list, as after a refused roll that reports no event, emits and
// plans nothing.
void LocalTableHost::Play(const rules::MatchEvents& events) {
    using K = rules::MatchEvent::Kind;
    bool newTurn = false, rolled = false, moved = false, reachedHome = false;
    int capturedAt = 0;
    for (const rules::MatchEvent& e : events) {
        switch (e.kind) {
            case K::TurnStart:
                newTurn = true;
                // Raised before the next step is planned. Plans bound to the turn before, such as
                // its time-out, become void here.
                ++turnStamp_;
                turnStartedAt_ = clock_;
                // Stored before the record goes out, so the text already holds this turn while the
                // table reacts to it.
                StoreGame(setup_, *match_, powers_);
                Emit(TurnStartOf(Facts(), TurnSeconds(e.si)));
                break;
            case K::Abandoned:
                RecordEnd(false);
                break;
            default: {
                TableFacts facts = Facts();
                // Everybody at a pass-and-play table shares the result card: it speaks for the
                // best-placed person.
                if (e.kind == K::Result && setup_.mode == LocalMode::PassAndPlay) {
                    for (int si : e.ranking) {
                        if (!IsPerson(si)) continue;
                        // `facts` is a copy for this one event. Moving ownSeat gives the real user
                        // id to that person: with the ranking 1, 3, 0 and a computer on seat 1,
                        // the card speaks for seat 3.
                        facts.ownSeat = si;
                        break;
                    }
                }
                const std::optional<messages::ServerRecord> record = EventRecord(facts, e);
                if (!record) break;
                rolled |= e.kind == K::Roll;
                moved |= e.kind == K::Move;
                if (e.kind == K::Kill) {
                    // Keeps where the captured token stood, for the wait after the move; 0 means
                    // no capture. With several captures in one step the last one counts.
                    capturedAt = e.from;
                    AnswerCapture(match_->turn() ? match_->turn()->seat : -1, e.si);
                }
                if (e.kind == K::Move) {
                    // The token number is checked before it is used as an index, and the position
                    // is the one after the move.
                    const rules::Seat* mover = match_->seat(e.si);
                    reachedHome = mover && e.token >= 0 && e.token < rules::kTokens &&
                                  mover->tokens[e.token] == rules::kHomePos;
                }
                if (e.kind == K::Result) {
                    // The front of the ranking is the winner. The result is recorded before the
                    // card goes out, so whoever handles the card finds it already counted.
                    const bool personWon = !e.ranking.empty() && IsPerson(e.ranking.front());
                    RecordEnd(personWon);
                    AnswerEnd(e.ranking);
                }
                Emit(*record);
            }
        }
    }
    // After the end nothing more is planned, and the turn read below may no longer exist.
    if (!running()) return;
    const rules::Turn& turn = *match_->turn();
    // A new turn comes first: a roll or move in the same list belongs to the turn that has just
    // ended and needs no step of its own.
    if (newTurn) return FollowNewTurn();
    if (rolled && turn.stage == rules::Stage::Passing) {
        // No token can be moved with this die. The wait leaves it visible before Continue passes
        // the turn on.
        Later(timings.pass, [this] {
            rules::MatchEvents next;
            match_->Continue(next);
            Play(next);
        });
    } else if (rolled && turn.stage == rules::Stage::Move && !IsPerson(turn.seat)) {
        // Only computers get a plan after a roll; a person's move comes as a request. The board
        // and the die are read when the plan runs, not now.
        const int si = turn.seat;
        Later(timings.computer, [this, si] {
            const auto board = match_->pieces();
            const LocalSeat* info = Seat(si);
            Move(si, rules::ChooseToken(board, si, match_->turn()->dice,
                                        info ? info->strength : rules::Strength::Normal, rng_,
                                        match_->settings()));
        });
    } else if (moved) {
        // The match waits in the meantime for Continue, which gives the table time to show the
        // steps, a capture and an arrival before the next turn.
        Later(rules::pace::MoveWait(turn.dice, capturedAt, reachedHome), [this] {
            rules::MatchEvents next;
            match_->Continue(next);
            Play(next);
        });
    }
}

// botChatChance must lie between 0 and 1: at 0 the computers stay silent, at 1 they answer each
// time they are asked.
bool LocalTableHost::BotAnswers() {
    return std::bernoulli_distribution(botChatChance)(rng_);
}

// Speaks only when a computer and a person meet, on either side. Two computers or two persons have
// equal flags and return at once, as does a missing mover (-1).
void LocalTableHost::AnswerCapture(int mover, int victim) {
    using messages::ChatKind;
    if (mover < 0 || IsPerson(mover) == IsPerson(victim)) return;
    if (!BotAnswers()) return;
    if (!IsPerson(mover)) {
        // A computer that captures a person's token laughs or looks cool.
        const int id = std::uniform_int_distribution<int>(0, 1)(rng_) ? 2 : 0;
        return Emit(messages::ChatMessage{.si = mover, .kind = ChatKind::Reaction, .id = id});
    }
    // A computer whose token a person captures says "Oops!", cries or is angry.
    const int pick = std::uniform_int_distribution<int>(0, 2)(rng_);
    if (pick == 0)
        return Emit(messages::ChatMessage{.si = victim, .kind = ChatKind::Phrase, .id = 2});
    Emit(messages::ChatMessage{.si = victim, .kind = ChatKind::Reaction, .id = pick == 1 ? 3 : 4});
}

// Only the first computer in seat order speaks, so a table with three computers does not send
// three messages. Play calls this before it emits the result.
void LocalTableHost::AnswerEnd(const std::vector<int>& ranking) {
    int bot = -1;
    for (const LocalSeat& s : setup_.seats)
        if (!s.person) {
            bot = s.si;
            break;
        }
    if (bot < 0 || ranking.empty() || !BotAnswers()) return;
    // The winner says "Good game!" or "Thanks!"; a loser "Well played!", "Good game!" or
    // "Nice move!".
    static const int kWon[] = {5, 4};
    static const int kLost[] = {1, 5, 6};
    const bool won = ranking.front() == bot;
    // The upper bounds are the last indexes of the two lists above and must change with them.
    const int id = won ? kWon[std::uniform_int_distribution<int>(0, 1)(rng_)]
                       : kLost[std::uniform_int_distribution<int>(0, 2)(rng_)];
    Emit(messages::ChatMessage{.si = bot, .kind = messages::ChatKind::Phrase, .id = id});
}

// A person's message goes round the table from the seat that plays now (at a pass-and-play table
// the device is in that player's hands), else from the own seat.
void LocalTableHost::Chat(const messages::ChatRequest& chat) {
    int si = ownSeat_;
    if (match_ && match_->turn() && IsPerson(match_->turn()->seat)) si = match_->turn()->seat;
    // A preset outside the range for its kind is dropped in silence, so it does not reach the
    // table's bubbles.
    if (si < 0 || chat.id < 0 || chat.id >= messages::ChatPresets(chat.kind)) return;
    Emit(messages::ChatMessage{.si = si, .kind = chat.kind, .id = chat.id});
}

// A person without a timer gets no plan at all, and the table waits for a request. With the timer,
// one plan covers the whole turn, roll and move together; rolling does not give new time.
void LocalTableHost::FollowNewTurn() {
    const int si = match_->turn()->seat;
    if (!IsPerson(si)) {
        Later(timings.computer, [this, si] { Roll(si); });
    } else if (setup_.personTimer) {
        Later(TurnSeconds(si), [this] {
            rules::MatchEvents next;
            match_->TimeOut(next);
            Play(next);
        });
    }
}

// Both the end of the match and leaving the table lead here, and recorded_ lets only the first
// count. The stored game is dropped before that test, so it goes in either case. Against computers
// the strongest one decides the entry: Easy and Normal at one table count as Normal.
void LocalTableHost::RecordEnd(bool personWon) {
    ForgetStoredGame();
    if (recorded_) return;
    recorded_ = true;
    if (setup_.mode == LocalMode::PassAndPlay) return RecordPassAndPlay();
    rules::Strength strongest = rules::Strength::Easy;
    for (const LocalSeat& s : setup_.seats)
        if (!s.person && static_cast<int>(s.strength) > static_cast<int>(strongest))
            strongest = s.strength;
    RecordVsComputer(strongest, personWon);
}

// Shared by computers and persons. A refusal is only logged, and the turn goes on as the match
// left it.
void LocalTableHost::Roll(int si) {
    rules::MatchEvents events;
    if (auto refused = match_->Roll(si, NextDie(), events))
        engine::log::Info("local table: roll of seat {} refused: {}", si, *refused);
    Play(events);
}

void LocalTableHost::Move(int si, int token) {
    rules::MatchEvents events;
    if (auto refused = match_->Move(si, token, events))
        engine::log::Info("local table: move of seat {} refused: {}", si, *refused);
    Play(events);
}

// Leaving a running game against computers counts as not won. After the end, RecordEnd is skipped
// and only the table is closed.
void LocalTableHost::Leave() {
    // The device leaves the table: for everybody playing here, the game is over.
    if (running()) RecordEnd(false);
    ForgetStoredGame();
    End();
}

void LocalTableHost::Rejoin(bool fromPlay) {
    if (!running()) return Emit(messages::NoTable{});
    const rules::Turn& turn = *match_->turn();
    const int tt = TurnSeconds(turn.seat);
    int left = 0;
    // Rounded up, so the ring does not show 0 while time is left: 20 seconds less 7.4 gives 12.6,
    // sent as 13. In the other stages no one is being waited for, and 0 is sent.
    if (turn.stage == rules::Stage::Roll || turn.stage == rules::Stage::Move)
        left = std::max(0, static_cast<int>(std::ceil(tt - (clock_ - turnStartedAt_))));
    Emit(RejoinOf(Facts(), fromPlay, turn.seat, left, tt));
}

void LocalTableHost::TakeRequest(const messages::ClientRequest& request) {
    // Answered on the next frame, as a server's answer comes: the table's handlers that send a
    // request go on after the send and do not expect its answer within it.
    inbox_.push_back(request);
}

// Leaving, chatting and rejoining are answered even after the match has ended; rolls and moves
// need a running one and a person's turn. The seat comes from the match, not from the request,
// which lets several people play from one device.
void LocalTableHost::Answer(const messages::ClientRequest& request) {
    if (!match_) return;
    if (std::holds_alternative<messages::LeaveRequest>(request)) return Leave();
    if (const auto* chat = std::get_if<messages::ChatRequest>(&request)) return Chat(*chat);
    if (const auto* rejoin = std::get_if<messages::RejoinRequest>(&request))
        return Rejoin(rejoin->fromPlay);
    const std::string en = messages::EventOf(request);
    const auto* roll = std::get_if<messages::RollRequest>(&request);
    const auto* move = std::get_if<messages::MoveRequest>(&request);
    if (!roll && !move) {
        engine::log::Info("local table: \"{}\" is not played at a local table", en);
        return;
    }
    if (!running()) return;
    const int si = match_->turn()->seat;
    if (!IsPerson(si)) {
        engine::log::Info("local table: \"{}\" during a computer's turn is ignored", en);
        return;
    }
    if (roll) {
        // A roll type that names no power falls through to an ordinary roll.
        for (int k = 0; k < 4; ++k)
            if (roll->rollType == kPowerRolls[k]) return PowerRoll(si, k);
        return Roll(si);
    }
    Move(si, move->token);
}

// Stops the clock and the plans only. Requests are still answered while paused.
void LocalTableHost::OnApplicationPause(bool paused) {
    if (Inst != this || !active_) return;
    paused_ = paused;
    engine::log::Info("local table: {}", paused ? "paused in the background" : "going on");
}

// The order matters: requests first, then the clock, then the plans, so a move sent just before
// the time ran out is played before the time-out is looked at.
void LocalTableHost::Update() {
    if (Inst != this) return;
    // The table screen leaves with the overlay up; online the server's "IC" closes it once the
    // lobby shows, so a local table sends the same.
    if (backToLobby_ && world().screenName() == "Dashboard") {
        backToLobby_ = false;
        Emit(messages::LobbyReady{});
    }
    if (!active_) return;
    while (active_ && !inbox_.empty()) {
        // Taken out of the queue before it is answered, because answering emits records whose
        // handlers may send further requests into the same queue.
        const messages::ClientRequest request = std::move(inbox_.front());
        inbox_.pop_front();
        Answer(request);
    }
    if (!active_) return;
    if (!paused_) clock_ += world().clock().deltaTime;
    // The table was left after the end (the result's buttons, or removed for missed turns).
    if (!running() && match_ && world().screenName() != "LudoPlay") return End();
    if (paused_) return;
    // Takes plans in the order they were added, not by due time. The index moves on only past
    // plans that stay, since an erased one is replaced by the next.
    for (size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        if (p.turn != 0 && p.turn != turnStamp_) {
            pending_.erase(pending_.begin() + static_cast<long>(i));
            continue;
        }
        if (p.ready && !p.ready()) {
            // Set again in each frame until the plan is ready: with a wait of 0.5 and the last
            // unready frame at 3.0, it runs from 3.5 on.
            p.due = clock_ + p.wait;  // the wait starts once it is ready
            ++i;
            continue;
        }
        if (p.due > clock_) {
            ++i;
            continue;
        }
        // Moved out and erased before the call: the function may call Later, which can move the
        // whole vector and leave `p` pointing nowhere.
        auto fn = std::move(p.fn);
        pending_.erase(pending_.begin() + static_cast<long>(i));
        fn();
        if (!active_) return;
        i = 0;  // fn may have added or voided plans
    }
}

// Gives the same host on later calls. It sits under the persistent root so that it outlives the
// change from the lobby to the table and back.
LocalTableHost* CreateLocalTableHost(engine::World& world) {
    if (LocalTableHost::Inst) return LocalTableHost::Inst;
    engine::Node* node = world.persistentRoot().AddChild("LocalTableHost");
    node->DontDestroyOnLoad();
    return node->AddComponent<LocalTableHost>();
}

}  // namespace client::local
