/*
 * Builds the records a table screen expects from the game server out of a rules::Match and the
 * seat list. The functions only read the TableFacts they are given, so the same facts and match
 * state give the same record. EventRecord covers what happens within a turn, TurnStartOf its
 * beginning, and TableSnapshotOf and RejoinOf the whole board. BySeat gives them a common seat
 * order and leaves out players who are gone.
 */
#include "client/local/local_messages.h"

namespace client::local {

namespace m = messages;

namespace {

constexpr const char* kGameType = "normal";

// The own seat carries the real user id, by which the records name this device's player; the
// others get made-up ids, such as "seat2" for seat 2. Changing ownSeat in the facts moves the real
// id to another seat.
std::string IdFor(const TableFacts& t, int si) {
    return si == t.ownSeat ? t.ownId : "seat" + std::to_string(si);
}

std::string NameOf(const TableFacts& t, int si) {
    const LocalSeat* info = SeatInfo(t.seats, si);
    return info ? info->name : "";
}

// Scores travel as text in these records. A seat the match does not have reads as "0".
std::string Score(const TableFacts& t, int si) {
    const rules::Seat* s = t.match.seat(si);
    return std::to_string(s ? t.match.scoreOf(*s) : 0);
}

// The seats still playing, in seat order: the entries a server's message carries "si" for (free
// seats and seats that left are empty entries there).
template <typename Build>
auto BySeat(const TableFacts& t, Build build) {
    // The element type is whatever `build` returns for a seat; declval only names that type and is
    // not run. With seats 0 and 2 present and seat 2 gone, the list has one entry, so a place in
    // it is not a seat number.
    std::vector<decltype(build(std::declval<const rules::Seat&>()))> out;
    for (int si = 0; si < 4; ++si) {
        const rules::Seat* s = t.match.seat(si);
        if (s && !s->left) out.push_back(build(*s));
    }
    return out;
}

// A missed-turn count of -1 is how the server says "keep the panel's count".
std::optional<int32_t> TimeOuts(const rules::Seat& s) {
    if (s.timeOutCount == -1) return std::nullopt;
    return s.timeOutCount;
}

m::SnapshotPlayer PlayerOf(const TableFacts& t, const rules::Seat& s) {
    return {.si = s.si,
            .score = Score(t, s.si),
            .name = NameOf(t, s.si),
            .picture = "",
            .timeOutCount = TimeOuts(s)};
}

std::vector<int32_t> Positions(const rules::Seat& s) {
    return {s.tokens.begin(), s.tokens.end()};
}

// The entries keep the order of the event's ranking, winner first. Scores are read from the match
// as it stands now, so this must be called while the match still holds the final board.
m::WinnerDeclared ResultOf(const TableFacts& t, const rules::MatchEvent& e) {
    std::vector<m::ResultEntry> players;
    for (int si : e.ranking) {
        m::ResultEntry r;
        r.object = true;
        r.hasKeys = true;
        r.si = si;
        r.userId = IdFor(t, si);
        r.name = NameOf(t, si);
        r.seatName = r.name;
        r.score = m::Field<std::string>::Of(Score(t, si));
        r.prize = m::Field<std::string>::Of("0");
        r.rowPrize.emplace("0");
        players.push_back(std::move(r));
    }
    m::WinnerDeclared w;
    w.tbid = t.tableId;
    w.players = m::Field<std::vector<m::ResultEntry>>::Of(std::move(players));
    return w;
}

}  // namespace

// The pointer leads into the given vector and holds only until that vector changes. It is null for
// a seat number that is not in the list, including -1.
const LocalSeat* SeatInfo(const std::vector<LocalSeat>& seats, int si) {
    for (const LocalSeat& s : seats)
        if (s.si == si) return &s;
    return nullptr;
}

// Relies on the order fixed for Powers: even, odd, high, low. Reordering kPowerKeys or kPowerRolls
// without this line would show counts under the wrong power.
m::PowerCounts CountsOf(const Powers& p) {
    return {.even = p[0], .odd = p[1], .high = p[2], .low = p[3]};
}

m::TableInfo TableInfoOf(const TableFacts& t) {
    m::TableInfo info;
    info.uid = m::Field<std::string>::Of(t.ownId);
    info.gameType = m::Field<std::string>::Of(kGameType);
    info.id = m::Field<std::string>::Of(t.tableId);
    info.maxSeat = m::Field<int32_t>::Of(t.match.maxSeat());
    info.si = m::Field<int32_t>::Of(t.ownSeat);
    info.entryFee = m::Field<std::optional<int32_t>>::Of(0);
    // The number of seats still playing, not the size of the table: a table for four with one
    // player gone says 3.
    info.seated = m::Field<int>::Of(
        static_cast<int>(BySeat(t, [](const rules::Seat& s) { return s.si; }).size()));
    // The table's snapshot, as the server's "GTI" carries it (applied only at a private table;
    // the snapshot follows with "TAD").
    info.snapshot = TableSnapshotOf(t);
    return info;
}

m::TableSnapshot TableSnapshotOf(const TableFacts& t) {
    m::TableSnapshot s;
    s.gameType = m::Field<std::string>::Of(kGameType);
    s.entryFee = m::Field<int32_t>::Of(0);
    s.id = m::Field<std::string>::Of(t.tableId);
    s.winScore = m::Field<std::string>::Of(std::to_string(t.match.settings().winScore));
    s.maxSeat = m::Field<std::string>::Of(std::to_string(t.match.maxSeat()));
    s.players = m::Field<std::vector<m::Field<m::SnapshotPlayer>>>::Of(
        BySeat(t, [&](const rules::Seat& seat) {
            return m::Field<m::SnapshotPlayer>::Of(PlayerOf(t, seat));
        }));
    s.tableStatus = m::Field<std::string>::Of("running");
    s.adminID = "";
    s.sequence = m::Field<m::NumberSequence>::Of({});
    s.quick = t.quick;
    return s;
}

// The dice value is the last one rolled in the match, not one for the turn that starts. The seat
// is -1 when the match has no turn.
m::TurnStart TurnStartOf(const TableFacts& t, int tt) {
    m::TurnStart turn;
    turn.si = t.match.turn() ? t.match.turn()->seat : -1;
    turn.thirdSix = false;
    turn.turnSeconds = tt;
    turn.diceValue = t.match.lastDice();
    turn.seats = BySeat(t, [&](const rules::Seat& s) {
        return m::SeatState{.si = s.si,
                            .score = Score(t, s.si),
                            .powers = CountsOf(t.powers[static_cast<size_t>(s.si)]),
                            .timeOutCount = TimeOuts(s),
                            .tokenPositions = Positions(s)};
    });
    return turn;
}

// Move and Kill take the score from the event, not from the match, because the match has already
// applied the later events of the same step.
std::optional<m::ServerRecord> EventRecord(const TableFacts& t, const rules::MatchEvent& e) {
    using K = rules::MatchEvent::Kind;
    switch (e.kind) {
        case K::Roll:
            return m::RollResult{.diceValue = e.dice, .activeSeat = e.si, .si = e.si};
        case K::Move:
            return m::MoveToken{.diceValue = e.dice,
                                .si = e.si,
                                .token = e.token,
                                .score = std::to_string(e.score)};
        case K::Kill:
            // The seat here is the one whose token was captured, not the one that captured it.
            return m::KillToken{.token = e.token, .si = e.si, .score = std::to_string(e.score)};
        case K::TimeOut:
            return m::TurnTimeOut{.si = e.si, .timeOutCount = e.timeOutCount};
        case K::Left:
            return m::PlayerLeft{.si = e.si, .removed = e.timedOut};
        case K::Result:
            return ResultOf(t, e);
        // The host announces a turn start itself through TurnStartOf, since the event does not
        // carry the turn's time. An abandoned game has no record.
        case K::TurnStart:
        case K::Abandoned:
            break;
    }
    return std::nullopt;
}

// `fromPlay` leaves out the table size, the own seat and the table snapshot; otherwise the record
// carries them too. The players, turn, timer and leavers go out in both cases.
m::RejoinSnapshot RejoinOf(const TableFacts& t, bool fromPlay, int turnSeat, int secondsLeft,
                           int tt) {
    m::RejoinState r;
    r.tableStatus = "running";
    r.id = t.tableId;
    if (!fromPlay) {
        r.maxSeat = t.match.maxSeat();
        r.si = t.ownSeat;
        r.table = TableSnapshotOf(t);
    }
    // Every rank's prize is 0 here: prizeSums stay 0 for the on-screen rejoin.
    r.turn = turnSeat;
    r.lastDice = t.match.lastDice();
    r.turnSeconds = tt;
    r.timer = secondsLeft;
    r.leavers.assign(t.match.leaveOrder().begin(), t.match.leaveOrder().end());
    const auto& turn = t.match.turn();
    r.players = BySeat(t, [&](const rules::Seat& s) {
        // A seat is marked "RD" when its die is rolled and a token must still be chosen. The check
        // on turnSeat keeps the mark away when the caller passes -1: a board shown that way has no
        // running turn, so nobody may appear to have rolled.
        const bool rolled =
            turn && turn->seat == s.si && turn->stage == rules::Stage::Move && turnSeat == s.si;
        m::RejoinPlayer p;
        p.player = PlayerOf(t, s);
        p.tokenPositions = Positions(s);
        p.powers = m::Field<m::PowerCounts>::Of(CountsOf(t.powers[static_cast<size_t>(s.si)]));
        p.playerStatus = m::Field<std::string>::Of(rolled ? "RD" : "");
        return p;
    });
    // Fills the prize of every rank, also ranks beyond the number of players, so no text is left
    // unset.
    for (auto& prize : r.prizes)
        prize = m::PrizeTexts{.winning = m::Field<std::string>::Of("0"),
                              .bonus = m::Field<std::string>::Of("0")};
    r.sequence = m::Field<m::NumberSequence>::Of({});
    m::RejoinSnapshot snapshot;
    snapshot.fromPlay = fromPlay;
    snapshot.gameType = kGameType;
    snapshot.uid = t.ownId;
    snapshot.state = m::Field<m::RejoinState>::Of(std::move(r));
    return snapshot;
}

}  // namespace client::local
