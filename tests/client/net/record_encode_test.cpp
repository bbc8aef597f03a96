// Records written back as the server's messages: each decodes to the record it was written from,
// so a game played on this device is kept, replayed and logged as an online one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/messages/decode.h"
#include "client/net/messages/record_encode.h"

namespace client::messages {
namespace {

// Writes table records with EncodeServerRecord, passes the JSON through text, decodes it and
// demands an equal record of the same kind. Player, Snapshot, Info, Rejoin and Result build the
// larger records, with arguments that switch between their variants, and Ok wraps a value as a
// Field that was read. The last test covers what cannot make the trip: a failed Field is left out
// and fails again on decoding, and a sign-in reply gives no JSON.
template <typename T>
Field<T> Ok(T v) {
    return Field<T>::Of(std::move(v));
}

// Score and name follow from the seat, so swapped players would not compare equal: seat 3 has "30"
// and "Player 3". Only seat 0 has a picture, which covers the empty text as well.
SnapshotPlayer Player(int si, std::optional<int32_t> timeOuts) {
    return {.si = si,
            .score = std::to_string(10 * si),
            .name = "Player " + std::to_string(si),
            .picture = si == 0 ? "https://pics/0.png" : "",
            .timeOutCount = timeOuts};
}

// Seats 0, 2 and 3 are taken and 1 is free, so a player's place in the list is not the seat
// number. Seat 2 has no time-out count, which must come back as absent and not as 0.
TableSnapshot Snapshot(const std::string& type, bool diceLess) {
    TableSnapshot s;
    s.gameType = Ok(type);
    s.entryFee = Ok(100);
    s.id = Ok(std::string("tb-7"));
    s.winScore = Ok(std::string("200"));
    s.maxSeat = Ok(std::string("4"));
    s.players = Ok(std::vector<Field<SnapshotPlayer>>{Ok(Player(0, 0)), Ok(Player(2, std::nullopt)),
                                                      Ok(Player(3, 2))});
    s.tableStatus = Ok(std::string("running"));
    NumberSequence seq;
    if (diceLess) seq = {.values = std::vector<std::string>{"6", "2", "5"}, .index = 1};
    // Without diceLess this is still a Field that was read, holding a default NumberSequence; that
    // differs from a failed one.
    s.sequence = Ok(seq);
    return s;
}

// The outer gameType and id are copied from the snapshot so that both places agree. The seat limit
// is a number here and text in the snapshot.
TableInfo Info(bool privateTable) {
    TableInfo t;
    t.snapshot = Snapshot(privateTable ? "private" : "normal", false);
    t.uid = Ok(std::string("me"));
    t.gameType = t.snapshot.gameType;
    t.id = t.snapshot.id;
    t.maxSeat = Ok(4);
    t.si = Ok(2);
    t.entryFee = Ok(std::optional<int32_t>(100));
    t.seated = Ok(3);
    if (privateTable) {
        t.link = "https://invite/ABC123";
        t.code = "ABC123";
        t.snapshot.adminID = "seat0";
        // An empty status is a value that was read, so it must not come back as a failed Field.
        t.snapshot.tableStatus = Ok(std::string(""));
    } else {
        t.snapshot.quick = true;
    }
    return t;
}

// The two variants carry different parts: prizeSums when fromPlay is set, otherwise maxSeat, si
// and the table. Each part is filled only in its own variant.
RejoinSnapshot Rejoin(bool fromPlay) {
    RejoinState r;
    r.tableStatus = "running";
    r.id = "tb-7";
    r.turn = 3;
    r.lastDice = 5;
    r.turnSeconds = 30;
    r.timer = 12;
    // Seat 1 has left, which is why the players below are 0, 2 and 3.
    r.leavers = {1};
    for (int si : {0, 2, 3}) {
        RejoinPlayer p;
        p.player = Player(si, si == 2 ? std::nullopt : std::optional<int32_t>(1));
        // The last position equals the seat, so the players' tokens differ: seat 3 gets 0, 14, 57,
        // 3.
        p.tokenPositions = {0, 14, 57, si};
        p.powers = Ok(PowerCounts{.even = si, .odd = 1, .high = 0, .low = 2});
        p.playerStatus = Ok(std::string(si == 3 ? "RD" : ""));
        r.players.push_back(std::move(p));
    }
    // Gives the texts "300", "200", "100" and "0". The arithmetic is unsigned because i is a
    // size_t, so a fifth place would wrap to a huge number instead of going below zero.
    for (size_t i = 0; i < 4; ++i)
        r.prizes[i] =
            PrizeTexts{.winning = Ok(std::to_string(300 - 100 * i)), .bonus = Ok(std::string("0"))};
    r.sequence = Ok(NumberSequence{});
    if (fromPlay) {
        // Each sum is that place's winning plus its bonus, here 300 + 0 for the first.
        r.prizeSums = {300, 200, 100, 0};
    } else {
        r.maxSeat = 4;
        r.si = 0;
        r.table = Snapshot("normal", false);
        std::vector<Field<SnapshotPlayer>> players;
        for (const RejoinPlayer& p : r.players) players.push_back(Ok(p.player));
        // Replaces the players Snapshot put in, whose time-out counts differ: seat 3 has 2 there
        // but 1 in this record.
        r.table.players = Ok(players);
    }
    return {.fromPlay = fromPlay, .gameType = "normal", .uid = "me", .state = Ok(r)};
}

WinnerDeclared Result(bool withPrizes) {
    auto entry = [](int si, const char* id, const char* name, const char* score,
                    const char* prize) {
        ResultEntry e;
        e.object = e.hasKeys = true;
        e.si = si;
        e.userId = id;
        e.name = e.seatName = name;
        e.score = Ok(std::string(score));
        e.prize = Ok(std::string(prize));
        e.rowPrize = prize;
        return e;
    };
    WinnerDeclared w;
    w.tbid = "tb-7";
    w.players = Ok(std::vector<ResultEntry>{entry(2, "me", "Asha", "200", "300"),
                                            entry(0, "seat0", "Botty", "120", "0")});
    // Only the first place gets prize texts; the other places keep their defaults, as all of them
    // do without withPrizes.
    if (withPrizes)
        w.prizes[0] = PrizeTexts{.winning = Ok(std::string("300")), .bonus = Ok(std::string("0"))};
    return w;
}

TEST(RecordEncode, EveryTableRecordDecodesToTheRecordItWasWrittenFrom) {
    // Kinds with optional parts appear both with and without them: one TurnStart has thirdSix,
    // sequenceIndex and seats, the other has none of these.
    const std::vector<ServerRecord> records = {
        Info(false),
        Info(true),
        PlayScreenOpen{},
        Snapshot("normal", false),
        Snapshot("diceLess", true),
        TurnStart{.si = 3,
                  .thirdSix = true,
                  .turnSeconds = 30,
                  .diceValue = 6,
                  .sequenceIndex = 2,
                  .seats = {SeatState{.si = 0,
                                      .score = "12",
                                      .powers = {.even = 1, .odd = 2, .high = 3, .low = 4},
                                      .timeOutCount = 1,
                                      .tokenPositions = {0, 5, 57, 1}},
                            SeatState{.si = 3,
                                      .score = "0",
                                      .powers = {},
                                      .timeOutCount = std::nullopt,
                                      .tokenPositions = {0, 0, 0, 0}}}},
        TurnStart{.si = 0,
                  .thirdSix = std::nullopt,
                  .turnSeconds = 3600,
                  .diceValue = 0,
                  .sequenceIndex = std::nullopt,
                  .seats = {}},
        RollResult{.diceValue = 6, .activeSeat = 3, .si = 3},
        MoveToken{.diceValue = 2, .si = 0, .token = 3, .score = "40"},
        KillToken{.token = 0, .si = 2, .score = "7"},
        TurnTimeOut{.si = 1, .timeOutCount = 2},
        PlayerLeft{.si = 1, .removed = true},
        PlayerLeft{.si = 2, .removed = false},
        PowerTable{.powers = {.even = 1, .odd = 0, .high = 3, .low = 4}},
        PowerEmpty{.si = 1, .msg = Ok(std::string("You have no power of this kind left."))},
        ChatMessage{.si = 2, .kind = ChatKind::Reaction, .id = 5},
        ChatMessage{.si = 0, .kind = ChatKind::Phrase, .id = 0},
        Rejoin(false),
        Rejoin(true),
        Result(true),
        Result(false),
        NoTable{},
        LobbyReady{},
    };
    for (const ServerRecord& r : records) {
        const std::optional<Json> envelope = EncodeServerRecord(r);
        // Fatal, because the envelope is dereferenced right below.
        ASSERT_TRUE(envelope) << EventOf(r);
        EXPECT_EQ((*envelope)["en"], EventOf(r));
        const std::string text = envelope->dump();
        // Through text, as the history file keeps it.
        const Json stored = Json::parse(text);
        const ServerRecord back = DecodeServerMessage(EventOf(r), stored["data"]);
        // Must come before the visit: std::get there would throw if the record came back as
        // another kind.
        ASSERT_EQ(back.index(), r.index()) << text;
        std::visit(
            [&](const auto& original) {
                using R = std::decay_t<decltype(original)>;
                // The visitor is compiled for each kind the variant can hold, so a kind without ==
                // must still build; it fails only when such a record is in the list.
                if constexpr (std::equality_comparable<R>)
                    EXPECT_TRUE(std::get<R>(back) == original) << text;
                else
                    ADD_FAILURE() << EventOf(r) << " has no comparison";
            },
            r);
    }
}

TEST(RecordEncode, WhatDidNotReadIsLeftOutAndFailsAgain) {
    TableSnapshot s = Snapshot("normal", false);
    // This is the text the decoder gives for an absent key, so leaving the key out brings the same
    // reason back.
    s.winScore = Field<std::string>::Failed("missing key \"winScore\"");
    // Copies the data out, since the returned optional lives only until the end of this statement.
    const Json data = (*EncodeServerRecord(s))["data"];
    EXPECT_FALSE(data.contains("winScore"));
    const TableSnapshot back = std::get<TableSnapshot>(DecodeServerMessage("TAD", data));
    EXPECT_EQ(back.winScore.why(), "missing key \"winScore\"");
    EXPECT_TRUE(back.players.ok()) << "the values after it still read";
    // The account's replies are no table's: they are not written.
    EXPECT_FALSE(EncodeServerRecord(SignInReply{}));
}

}  // namespace
}  // namespace client::messages
