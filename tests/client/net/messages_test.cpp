// The door's decoders: for each family of messages, the values a good message decodes to (bare
// and quoted numbers alike, optional keys present and absent) and the reason each bad one is
// refused with, which is the text of its error line.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/net/messages/decode.h"
#include "client/net/messages/encode.h"
#include "client/net/messages/record_log.h"

namespace client::messages {
namespace {

// One message that must not decode: `what` labels the case in a failure, `en` is the event name
// handed to the decoder, and `error` is compared in full, so changing the wording of a refusal
// breaks its case here.
struct Bad {
    const char* what;
    const char* en;
    Json data;
    std::string error;  // the refusal's text
};

// Runs all the cases even after one fails, since the checks are not fatal ones. Only
// ServerValueError counts as a refusal; another exception type leaves the loop and fails the test.
void ExpectRefused(const std::vector<Bad>& cases) {
    for (const Bad& c : cases) {
        try {
            DecodeServerMessage(c.en, c.data);
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const ServerValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.what;
        }
    }
}

// `base` with the keys of `change` replaced or added.
Json With(Json base, const Json& change) {
    // Replaces whole values at the top level only. A change deeper down, such as one token of one
    // seat, has to be made on a copy by hand, as the tests below do.
    base.update(change);
    return base;
}

// Also checks that the record maps back to the event name it was decoded from. If the decoder gave
// another record type, std::get throws and the test fails.
template <typename R>
R Decoded(const char* en, const Json& data) {
    ServerRecord r = DecodeServerMessage(en, data);
    EXPECT_EQ(std::string(EventOf(r)), en);
    return std::get<R>(r);
}

// A seat as turn messages carry it, mixing bare and quoted numbers. The four powers are 1, 2, 3
// and 4, so two swapped fields would show.
Json Seat(int si) {
    return Json{{"si", si},          {"score", "12"},
                {"evenPower", 1},    {"oddPower", "2"},
                {"highPower", 3},    {"lowPower", 4},
                {"timeOutCount", 0}, {"currentTokenPosition", {1, "5", 57, 1}}};
}

// Seats 0 and 2 are taken; the empty objects hold the places of seats 1 and 3. The optional keys
// "IsTtsix" and "sequenceIndex" are left out on purpose.
Json Turn() {
    return Json{{"si", "2"},
                {"tt", 30},
                {"diceValue", 0},
                {"tb_data", {Seat(0), Json::object(), Seat(2), Json::object()}}};
}

TEST(TurnMessages, GoodMessagesDecodeToTheirValues) {
    TurnStart t = Decoded<TurnStart>("UTS", Turn());
    EXPECT_EQ(t.si, 2);
    // An optional without a value: the key was absent. A flag that was sent as false would be a
    // value, which this check would not accept.
    EXPECT_FALSE(t.thirdSix);
    EXPECT_EQ(t.turnSeconds, 30);
    EXPECT_EQ(t.diceValue, 0);      // no roll yet
    ASSERT_EQ(t.seats.size(), 2u);  // empty seats are left out
    // The decoded list is packed, so its index is not the seat number: entry 1 is seat 2. Code
    // that looks for a seat has to compare `si`.
    EXPECT_EQ(t.seats[1].si, 2);
    EXPECT_EQ(t.seats[0].powers.odd, 2);
    EXPECT_EQ(t.seats[0].tokenPositions, (std::vector<int32_t>{1, 5, 57, 1}));
    EXPECT_EQ(t.seats[0].timeOutCount, 0);
    // The same turn with the optional keys present, all of them quoted: "TRUE" in capitals still
    // reads as a flag and "4" as a number.
    Json more = Turn();
    more["IsTtsix"] = "TRUE";
    more["sequenceIndex"] = "4";
    more["tb_data"][0]["timeOutCount"] = "-1";
    t = Decoded<TurnStart>("UTS", more);
    EXPECT_EQ(t.thirdSix, true);
    EXPECT_EQ(t.sequenceIndex, 4);
    EXPECT_FALSE(t.seats[0].timeOutCount);  // "-1": the panel keeps its count

    // The two seats differ (1 and 3), so mixing up "si" and "ak_si" would be caught.
    RollResult r = Decoded<RollResult>("RC", Json{{"si", 1}, {"ak_si", "3"}, {"diceValue", "6"}});
    EXPECT_EQ(r.si, 1);
    EXPECT_EQ(r.activeSeat, 3);
    EXPECT_EQ(r.diceValue, 6);
    MoveToken m =
        Decoded<MoveToken>("MUK", Json{{"si", 0}, {"kukari", 3}, {"diceValue", 2}, {"score", 40}});
    EXPECT_EQ(m.token, 3);
    // Sent as the bare number 40; scores are kept as text whichever way they come.
    EXPECT_EQ(m.score, "40");
    KillToken k = Decoded<KillToken>("KUK", Json{{"si", 2}, {"kukari", 0}, {"score", "0"}});
    EXPECT_EQ(k.si, 2);
    TurnTimeOut o = Decoded<TurnTimeOut>("TUT", Json{{"si", 6}, {"timeOutCount", "3"}});
    EXPECT_EQ(o.si, 6);  // no seat range: a seat not at the table changes nothing
    EXPECT_EQ(o.timeOutCount, 3);
    // The presence of "LFMM" decides, not its value: null counts as absent and gives false, while
    // a plain false counts as present and gives true.
    EXPECT_FALSE(Decoded<PlayerLeft>("LT", Json{{"si", 1}, {"LFMM", nullptr}}).removed);
    EXPECT_TRUE(Decoded<PlayerLeft>("LT", Json{{"si", 1}, {"LFMM", false}}).removed);
    PowerEmpty e = Decoded<PowerEmpty>("POWEREMPTY", Json{{"si", 1}});
    EXPECT_FALSE(e.msg.ok());  // the alert says why; the roll still goes back
    EXPECT_EQ(e.msg.why(), "missing key \"msg\"");
}

// A turn's record written for the log reads back as the same message: every key the decoder
// needs, and the optional ones kept where the record has them. The offline game's tests read the
// board from the logged turn starts.
TEST(TurnMessages, TheLoggedTextOfARecordDecodesToTheSameRecord) {
    // The first two records come through the decoder; the rest are built by hand to reach states
    // such as an empty optional, which the writer must leave out or write so that it reads back
    // empty.
    const std::vector<ServerRecord> records = {
        DecodeServerMessage("UTS", Turn()),
        DecodeServerMessage("UTS", With(Turn(), {{"IsTtsix", true}, {"sequenceIndex", 4}})),
        // No flag, and a seat whose panel keeps its missed-turn count.
        TurnStart{.si = 1,
                  .thirdSix = std::nullopt,
                  .turnSeconds = 15,
                  .diceValue = 3,
                  .sequenceIndex = std::nullopt,
                  .seats = {SeatState{.si = 1,
                                      .score = "0",
                                      .powers = {},
                                      .timeOutCount = std::nullopt,
                                      .tokenPositions = {0, 0, 0, 0}}}},
        RollResult{.diceValue = 6, .activeSeat = 3, .si = 1},
        MoveToken{.diceValue = 2, .si = 0, .token = 3, .score = "40"},
        KillToken{.token = 0, .si = 2, .score = "7"},
        TurnTimeOut{.si = 1, .timeOutCount = 2},
        PlayerLeft{.si = 1, .removed = true},
        PlayerLeft{.si = 2, .removed = false},
        PowerTable{.powers = {.even = 1, .odd = 2, .high = 3, .low = 4}},
        PowerEmpty{.si = 1, .msg = Field<std::string>::Of("none left")},
    };
    for (const ServerRecord& r : records) {
        const std::string text = LogText(r);
        const ServerRecord back = DecodeServerMessage(EventOf(r), Json::parse(text));
        // The same alternative of the variant came back. The next check compares the logged texts,
        // which covers the fields that the text carries.
        EXPECT_EQ(back.index(), r.index()) << text;
        EXPECT_EQ(LogText(back), text);
    }
    const Json uts = Json::parse(LogText(records[0]));
    // The "5" that came quoted is logged as a bare number.
    EXPECT_EQ(uts["tb_data"][0]["currentTokenPosition"], Json::array({1, 5, 57, 1}));
    // Index 1 is seat 2 here: the log has only the occupied seats, without the empty objects of
    // the original message.
    EXPECT_EQ(uts["tb_data"][1]["timeOutCount"], 0);
    // The others are logged by their event name alone.
    EXPECT_EQ(LogText(LobbyReady{}), "");
}

TEST(TurnMessages, BadMessagesAreRefusedWithTheirReason) {
    // Each of these copies differs from a good turn in one place, so the refusal can have only one
    // cause.
    Json badToken = Turn();
    // Index 2 is the place in the raw message, where empty seats still count, so this is seat 2's
    // second token.
    badToken["tb_data"][2]["currentTokenPosition"][1] = "far";
    Json badPower = Turn();
    badPower["tb_data"][0].erase("lowPower");
    Json notList = Turn();
    notList["tb_data"] = Json::object();
    // The dice ranges differ by event: a turn start accepts 0, for no roll yet, while a roll
    // result starts at 1. The time-out count 2147483648 is 2^31, one more than a 32-bit signed
    // integer holds, and must be refused rather than wrapped.
    ExpectRefused({
        {"seat", "UTS", With(Turn(), {{"si", 4}}), "\"si\" 4 is outside 0..3"},
        {"turn time", "UTS", With(Turn(), {{"tt", -1}}), "\"tt\" -1 is outside 0..86400"},
        {"dice", "UTS", With(Turn(), {{"diceValue", 7}}), "\"diceValue\" 7 is outside 0..6"},
        {"third six", "UTS", With(Turn(), {{"IsTtsix", "yes"}}),
         "key \"IsTtsix\": not a flag: \"yes\""},
        {"token position", "UTS", badToken, "not a 32-bit integer: \"far\""},
        {"power count", "UTS", badPower, "missing key \"lowPower\""},
        {"seat list", "UTS", notList, "\"tb_data\" is not an array"},
        {"roll of none", "RC", Json{{"si", 1}, {"ak_si", 1}, {"diceValue", 0}},
         "\"diceValue\" 0 is outside 1..6"},
        {"roll without seat", "RC", Json{{"ak_si", 1}, {"diceValue", 3}}, "missing key \"si\""},
        {"token", "MUK", Json{{"si", 0}, {"kukari", 4}, {"diceValue", 2}, {"score", "2"}},
         "\"kukari\" 4 is outside 0..3"},
        {"move without score", "MUK", Json{{"si", 0}, {"kukari", 1}, {"diceValue", 2}},
         "missing key \"score\""},
        {"capture seat", "KUK", Json{{"si", 9}, {"kukari", 0}, {"score", "0"}},
         "\"si\" 9 is outside 0..3"},
        {"time-out count", "TUT", Json{{"si", 1}, {"timeOutCount", 2147483648}},
         "key \"timeOutCount\": not a 32-bit integer: \"2147483648\""},
        {"leaver", "LT", Json::object(), "missing key \"si\""},
        {"not an object", "LT", Json::array(), "not an object, looking for \"si\""},
    });
}

// A player as the join snapshot carries it, with name and picture under "ui" and no tokens or
// powers. Seat() has those, and Rejoin() merges the two.
Json Player(int si) {
    return Json{{"si", si},
                {"score", 7},
                {"ui", {{"un", "Asha"}, {"pp", "http://p"}}},
                {"timeOutCount", "-1"}};
}

// Three entries for a table of four: the list may be shorter than the table, and an empty object
// in it is a free seat.
Json Snapshot() {
    return Json{{"gameType", "normal"},
                {"entryFee", "100"},
                {"_id", "tb-1"},
                {"winScore", 150},
                {"maxSeat", 4},
                {"tableStatus", "running"},
                {"players", {Player(0), Json::object(), Player(2)}}};
}

TEST(TableJoinMessages, GoodMessagesDecodeToTheirValues) {
    TableSnapshot s = Decoded<TableSnapshot>("TAD", Snapshot());
    // The snapshot's values are each wrapped with their own success or reason, hence the
    // dereference. The fee becomes a number even when quoted.
    EXPECT_EQ(*s.entryFee, 100);
    EXPECT_EQ(*s.maxSeat, "4");  // kept as text
    EXPECT_EQ(*s.winScore, "150");
    ASSERT_EQ(s.players->size(), 2u);
    // Two dereferences: one for the list and one for the player, because a single player can fail
    // to read while the list is fine.
    const SnapshotPlayer& p = *(*s.players)[1];
    EXPECT_EQ(p.si, 2);
    EXPECT_EQ(p.name, "Asha");
    EXPECT_EQ(p.picture, "http://p");
    EXPECT_EQ(p.score, "7");
    // "-1" means no count here too, as in a turn's seats.
    EXPECT_FALSE(p.timeOutCount);
    EXPECT_FALSE(s.adminID);
    // A table without "numberSequence" is no error: the sequence reads well but holds no values. A
    // present key of the wrong type does fail, as the next test shows.
    ASSERT_TRUE(s.sequence.ok());
    EXPECT_FALSE(s.sequence->values);

    Json diceLess = Snapshot();
    diceLess["numberSequence"] = {3, "5", 1};
    diceLess["sequenceIndex"] = 0;
    diceLess["adminID"] = "me";
    s = Decoded<TableSnapshot>("TAD", diceLess);
    // The values become text whether sent bare or quoted, while the index next to them stays a
    // number.
    EXPECT_EQ(*s.sequence->values, (std::vector<std::string>{"3", "5", "1"}));
    EXPECT_EQ(s.sequence->index, 0);
    EXPECT_EQ(s.adminID, "me");

    // Table info has the snapshot's keys and more. "maxSeat" is read as a number here, where the
    // snapshot alone keeps it as text.
    Json gti = Snapshot();
    gti.update({{"si", 1}, {"uid", "me"}, {"maxSeat", "2"}, {"code", "AB12C"}});
    TableInfo i = Decoded<TableInfo>("GTI", gti);
    EXPECT_EQ(*i.uid, "me");
    EXPECT_EQ(*i.si, 1);
    EXPECT_EQ(*i.maxSeat, 2);
    EXPECT_EQ(*i.entryFee, 100);
    EXPECT_EQ(i.code, "AB12C");
    EXPECT_FALSE(i.link);
    // Counts the occupied entries: three are in the list and one of them is an empty object, so 2.
    EXPECT_EQ(*i.seated, 2);
    EXPECT_TRUE(i.snapshot.players.ok());
    // Without a fee and a player list the info still reads: the fee holds no value and nobody is
    // counted as seated.
    Json bare = {{"gameType", "private"}, {"_id", "tb-2"}, {"maxSeat", 4}, {"si", 0}, {"uid", "u"}};
    i = Decoded<TableInfo>("GTI", bare);
    EXPECT_FALSE(*i.entryFee);  // the fee stays as it was
    EXPECT_EQ(*i.seated, 0);

    PlayerJoined j = Decoded<PlayerJoined>(
        "JT",
        Json{{"_id", "x"}, {"si", 3}, {"ap", "1"}, {"score", 0}, {"pp", ""}, {"timeOutCount", 0}});
    EXPECT_EQ(j.si, 3);
    EXPECT_EQ(*j.score, "0");
    // "un" was not sent, so the name stays empty and the join is still good.
    EXPECT_FALSE(j.name);
}

TEST(TableJoinMessages, AValueThatDoesNotReadStopsItsMessageWhereItIsApplied) {
    // A snapshot or a table's info is applied value by value: each value keeps why it did not
    // read, and what comes before it is still applied.
    Json badSeat = Snapshot();
    // Raw place 2, which becomes entry 1 of the decoded list once the free seat is dropped.
    badSeat["players"][2]["si"] = 7;
    TableSnapshot s = Decoded<TableSnapshot>("TAD", badSeat);
    ASSERT_EQ(s.players->size(), 2u);
    // One bad player does not spoil the one before it, so that one can still be applied.
    EXPECT_TRUE((*s.players)[0].ok());
    EXPECT_EQ((*s.players)[1].why(), "\"si\" 7 is outside 0..3");
    Json noUi = Snapshot();
    noUi["players"][2].erase("ui");
    EXPECT_EQ((*Decoded<TableSnapshot>("TAD", noUi).players)[1].why(), "missing key \"ui\"");
    s = Decoded<TableSnapshot>("TAD", With(Snapshot(), {{"entryFee", "lots"}}));
    EXPECT_EQ(s.entryFee.why(), "key \"entryFee\": not a 32-bit integer: \"lots\"");
    // The bad fee leaves the other values of the message readable.
    EXPECT_TRUE(s.id.ok());
    Json diceLess = With(Snapshot(), {{"numberSequence", 3}});
    EXPECT_EQ(Decoded<TableSnapshot>("TAD", diceLess).sequence.why(),
              "\"numberSequence\" is not an array");

    TableInfo i = Decoded<TableInfo>(
        "GTI", Json{{"gameType", "normal"}, {"_id", "t"}, {"maxSeat", 4}, {"si", -1}});
    EXPECT_EQ(i.uid.why(), "missing key \"uid\"");
    // Two values fail, each with its own reason, and the maximum of seats is still usable.
    EXPECT_EQ(i.si.why(), "\"si\" -1 is outside 0..3");
    EXPECT_EQ(*i.maxSeat, 4);
    // The same missing key is judged differently by its reader: the info's own fee accepts its
    // absence, while the snapshot inside the info reports it.
    EXPECT_EQ(Decoded<TableInfo>("GTI", Json::object()).snapshot.entryFee.why(),
              "missing key \"entryFee\"");

    // The missing score is kept as a reason inside the record; it does not refuse the join, unlike
    // a missing "ap" or a seat outside 0..3 below.
    PlayerJoined j = Decoded<PlayerJoined>("JT", Json{{"_id", "x"}, {"si", 3}, {"ap", 2}});
    EXPECT_EQ(j.score.why(), "missing key \"score\"");
    // The seat and "ap" are read first: without them the message is refused.
    ExpectRefused({
        {"join without ap", "JT",
         Json{{"_id", "x"}, {"si", 3}, {"score", 0}, {"pp", ""}, {"timeOutCount", 0}},
         "missing key \"ap\""},
        {"join of no seat", "JT", Json{{"_id", "x"}, {"si", 4}, {"ap", 1}},
         "\"si\" 4 is outside 0..3"},
    });
}

// A complete rejoin message for either value of `fromPlay`: a join snapshot plus the running turn
// and the prizes. The own seat is 0 and seat 3 has left. Tests take keys away from it to find what
// each kind of rejoin needs.
Json Rejoin(bool fromPlay) {
    Json d = Snapshot();
    d.update({{"fromPlay", fromPlay},
              {"si", 0},
              {"uid", "me"},
              {"turn", 2},
              {"uldv", 4},
              {"Timer", 20},
              {"tt", 30},
              {"leave_players", {{{"si", 3}}}}});
    // Only the occupied seats are extended. Seat() overwrites the keys both have, so the score
    // goes from 7 to "12" and the time-out count from "-1" to 0.
    for (int s : {0, 2}) {
        Json& p = d["players"][s];
        p.update(Seat(s));
        p["playerStatus"] = s == 0 ? "RD" : "";
    }
    for (const char* w : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"})
        d[w] = Json{{"bonus", 0}, {"winning", 0}};
    // A fraction on both sides, one bare and one quoted, so the sum checked later (10.5 + 20.25 =
    // 30.75) would show any rounding.
    d["firstWinner"] = Json{{"bonus", 10.5}, {"winning", "20.25"}};
    return d;
}

TEST(RejoinMessages, GoodSnapshotsDecodeForEitherRejoin) {
    RejoinSnapshot snapshot = Decoded<RejoinSnapshot>("RJT_GTI", Rejoin(false));
    EXPECT_FALSE(snapshot.fromPlay);
    EXPECT_EQ(snapshot.uid, "me");
    // The state is wrapped as one value: a failure in it leaves the record itself decoded, with
    // the reason in `state.why()`.
    const RejoinState& full = *snapshot.state;
    EXPECT_EQ(full.si, 0);
    EXPECT_EQ(full.maxSeat, 4);
    EXPECT_EQ(full.turn, 2);
    EXPECT_EQ(full.lastDice, 4);
    EXPECT_EQ(full.leavers, std::vector<int32_t>{3});
    ASSERT_EQ(full.players.size(), 2u);
    EXPECT_EQ(full.players[0].tokenPositions, (std::vector<int32_t>{1, 5, 57, 1}));
    EXPECT_EQ(full.players[0].powers->low, 4);
    EXPECT_EQ(*full.players[0].playerStatus, "RD");
    EXPECT_EQ(full.table.players->size(), 2u);  // the snapshot the full rejoin applies
    ASSERT_TRUE(full.prizes[0]);
    // The full rejoin keeps the winning as the text it came as; the on-screen one below is checked
    // by its sum.
    EXPECT_EQ(*full.prizes[0]->winning, "20.25");

    Json onScreen = Rejoin(true);
    onScreen.erase("entryFee");  // the on-screen rejoin does not read the full rejoin's keys
    onScreen.erase("turn");
    onScreen.erase("uid");
    // An empty status is a game that does not run yet, which is why the missing token positions of
    // seat 2 are no error here.
    onScreen["tableStatus"] = "";
    onScreen["players"][2].erase("currentTokenPosition");  // not read before the game runs
    onScreen["players"][2].erase("playerStatus");          // only the own seat's is needed
    RejoinSnapshot r = Decoded<RejoinSnapshot>("RJT_GTI", onScreen);
    EXPECT_TRUE(r.fromPlay);
    EXPECT_FALSE(r.uid);
    EXPECT_FALSE(r.state->turn);
    // Bonus and winning of the first prize added up: 10.5 + 20.25.
    EXPECT_DOUBLE_EQ(r.state->prizeSums[0], 30.75);
    // The missing status stays with that player as a reason; the state as a whole still reads,
    // because the own seat 0 has its status.
    EXPECT_FALSE(r.state->players[1].playerStatus.ok());
}

TEST(RejoinMessages, TheRoadMustReadAndTheRestFailsInItsRoutine) {
    // Only these two cases refuse the whole message. All the failures below leave a record that
    // still tells which kind of rejoin it was.
    ExpectRefused({{"road", "RJT_GTI", With(Rejoin(false), {{"fromPlay", "maybe"}}),
                    "key \"fromPlay\": not a flag: \"maybe\""},
                   {"game type", "RJT_GTI", Json{{"fromPlay", true}}, "missing key \"gameType\""}});
    // Unlike Bad, the expected text is not thrown: it is read from the decoded record, and the
    // event is the same for each case.
    struct Case {
        const char* what;
        Json data;
        std::string error;
    };
    Json noOwnStatus = Rejoin(false);
    // Seat 0 is the own seat, so its status is required; the test above removes the other seat's
    // without harm.
    noOwnStatus["players"][0].erase("playerStatus");
    Json noPrize = Rejoin(true);
    noPrize.erase("thirdWinner");
    Json badLeaver = Rejoin(false);
    badLeaver["leave_players"][0]["si"] = 11;
    // "turn" accepts -1 besides the seats 0..3, so 4 is the first value too high. The bare case
    // lacks many keys, and only the first one that fails is reported.
    const Case cases[] = {
        {"leaver", badLeaver, "\"si\" 11 is outside 0..3"},
        {"turn", With(Rejoin(false), {{"turn", 4}}), "\"turn\" 4 is outside -1..3"},
        {"timer", With(Rejoin(true), {{"Timer", "soon"}}),
         "key \"Timer\": not a 32-bit integer: \"soon\""},
        {"own status", noOwnStatus, "missing key \"playerStatus\""},
        {"prize", noPrize, "missing key \"thirdWinner\""},
        {"bare", Json{{"fromPlay", false}, {"gameType", "normal"}}, "missing key \"tableStatus\""},
    };
    for (const Case& c : cases) {
        RejoinSnapshot r = Decoded<RejoinSnapshot>("RJT_GTI", c.data);
        EXPECT_EQ(r.state.why(), c.error) << c.what;
    }
}

TEST(ResultMessages, TheResultKeepsWhatEachPartOfTheCardNeeds) {
    // The entries carry less and less: a full one, one without seat and score and with null
    // values, and an empty object. All three must stay in the list.
    Json wd = {
        {"tbid", "tb-1"},
        {"players",
         {{{"si", 2}, {"ui", {{"_id", "u2"}, {"un", "Ravi"}}}, {"score", 50}, {"prize", "90"}},
          {{"ui", {{"_id", "me"}, {"un", nullptr}}}, {"prize", nullptr}},
          Json::object()}},
        {"secondWinner", {{"winning", 5}}}};
    WinnerDeclared w = Decoded<WinnerDeclared>("WD", wd);
    EXPECT_EQ(w.tbid, "tb-1");
    const std::vector<ResultEntry>& p = *w.players;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].si, 2);
    EXPECT_EQ(p[0].seatName, "Ravi");
    EXPECT_EQ(*p[0].score, "50");
    EXPECT_EQ(p[1].userId, "me");
    EXPECT_FALSE(p[1].si);
    EXPECT_EQ(p[1].score.why(), "missing key \"score\"");
    // A null prize is not treated as missing in the row: it becomes the text "null".
    EXPECT_EQ(p[1].rowPrize, "null");
    // An empty object and something that is no object are told apart, so both marks are kept for
    // the entry.
    EXPECT_TRUE(p[2].object);
    EXPECT_FALSE(p[2].hasKeys);
    // Prizes are indexed by rank, not packed: the first rank was not sent and stays empty, and the
    // second is at index 1.
    EXPECT_FALSE(w.prizes[0]);
    ASSERT_TRUE(w.prizes[1]);
    EXPECT_EQ(*w.prizes[1]->winning, "5");
    // Half a prize is kept: the winning can be used although the bonus is missing.
    EXPECT_EQ(w.prizes[1]->bonus.why(), "missing key \"bonus\"");
    // Without players the card still shows, as a loss.
    EXPECT_EQ(Decoded<WinnerDeclared>("WD", Json::object()).players.why(),
              "missing key \"players\"");
}

TEST(SignInAndLobbyMessages, GoodMessagesDecodeToTheirValues) {
    // An empty "tbid" means the player is at no table, so the keys of a table may be absent.
    SignInReply s = Decoded<SignInReply>("SP", Json{{"tbid", ""},
                                                    {"_id", "u1"},
                                                    {"ult", "guest"},
                                                    {"un", "Guest"},
                                                    {"pp", ""},
                                                    {"coins", "1500.5"}});
    EXPECT_FALSE(s.refusal);
    EXPECT_DOUBLE_EQ(s.coins, 1500.5);
    EXPECT_EQ(s.accountToken, "");
    EXPECT_EQ(s.gameType, "");  // not read without a table
    // A refusal needs none of the account's keys: "_id" and "coins" are missing here and the reply
    // still decodes.
    s = Decoded<SignInReply>("SP", Json{{"err", "token"}, {"msg", "Sign in again."}});
    EXPECT_EQ(s.refusal, "token");
    EXPECT_EQ(*s.msg, "Sign in again.");
    EXPECT_EQ(Decoded<NonceReply>("GETNONCE", Json{{"nonce", "n-1"}}).nonce, "n-1");
    BootList b = Decoded<BootList>(
        "GETBOOT",
        Json{{"boot_amount",
              {{{"_id", "b0"}, {"boot", "10"}, {"twoPlayers", 20}, {"fourPayers", 30}}}}});
    ASSERT_EQ(b.levels.size(), 1u);
    EXPECT_EQ(b.levels[0].boot, 10);
    EXPECT_EQ(b.levels[0].fourPayers, 30);
    EXPECT_EQ(Decoded<ReferralCode>("GRC", Json{{"code", "R1"}, {"link", "l"}}).code, "R1");
    // An alert without text still decodes; the missing message is noted in the field.
    EXPECT_FALSE(Decoded<PrivateTableAlert>("WC", Json::object()).msg.ok());
    EXPECT_TRUE(Decoded<Maintenance>("MAINTENANCE", Json{{"flag", "True"}}).on);
    EXPECT_EQ(Decoded<RateLimited>("RATE_LIMIT", Json{{"msg", "Slow down"}}).msg, "Slow down");
    // These events need no data: an empty object is enough, and each must map back to its own
    // name.
    for (const char* en : {"HB", "RJTN", "IC", "PSCO", "CB", "RTS", "ERROR"})
        EXPECT_EQ(std::string(EventOf(DecodeServerMessage(en, Json::object()))), en);
}

TEST(SignInAndLobbyMessages, BadMessagesAreRefusedWithTheirReason) {
    // With a table id the game type becomes required, the opposite of the good sign-in above. A
    // flag sent as the number 1 is refused, although "True" in quotes is accepted.
    ExpectRefused({
        {"sign-in coins", "SP",
         Json{{"tbid", ""}, {"_id", "u1"}, {"ult", "g"}, {"un", ""}, {"pp", ""}, {"coins", "x"}},
         "key \"coins\": not a number: \"x\""},
        {"table without type", "SP",
         Json{{"tbid", "t"}, {"_id", "u1"}, {"ult", "g"}, {"un", ""}, {"pp", ""}, {"coins", 0}},
         "missing key \"gameType\""},
        {"nonce", "GETNONCE", Json::object(), "missing key \"nonce\""},
        {"fee level", "GETBOOT",
         Json{{"boot_amount",
               {{{"_id", "x"}, {"boot", "ten"}, {"twoPlayers", 1}, {"fourPayers", 1}}}}},
         "key \"boot\": not a 32-bit integer: \"ten\""},
        {"referral link", "GRC", Json{{"code", "R1"}}, "missing key \"link\""},
        {"maintenance flag", "MAINTENANCE", Json{{"flag", 1}}, "key \"flag\": not a flag: \"1\""},
        {"unknown event", "NOPE", Json::object(), "unknown event \"NOPE\""},
    });
}

Json Pack(const char* id) {
    return Json{{"_id", id},      {"packId", 7},     {"evenPower", 3}, {"oddPower", "2"},
                {"highPower", 5}, {"lowPower", "1"}, {"coins", 200}};
}

TEST(ShopMessages, GoodMessagesDecodeToTheirValues) {
    Json bad = Pack("b");
    bad.erase("coins");
    // Reading stops at the first bad pack, so the order matters: with the bad one first, no pack
    // would be left.
    PowerPackList l = Decoded<PowerPackList>("INAPPPOWERLIST", Json::array({Pack("a"), bad}));
    ASSERT_EQ(l.packs.size(), 1u);  // the packs before the one that does not read
    EXPECT_EQ(l.packs[0].packId, "7");
    EXPECT_EQ(l.stoppedAt, "missing key \"coins\"");
    // Something that is no array is not refused; it is marked, which tells it from an empty list.
    EXPECT_FALSE(Decoded<PowerPackList>("INAPPPOWERLIST", Json::object()).isList);
    // A whole seat serves as the message: the powers are picked out by key and the other keys are
    // ignored.
    EXPECT_EQ(Decoded<PowerTable>("POWERSTABLE", Seat(0)).powers.high, 3);
    EXPECT_DOUBLE_EQ(Decoded<CoinsChanged>("UC", Json{{"coins", "12.5"}}).coins, 12.5);
    CoinsCredit c = Decoded<CoinsCredit>("COINSUPDATE", Json{{"type", "ads"},
                                                             {"status", "refused"},
                                                             {"reason", "used"},
                                                             {"bad", {1, -1, "2", 3}},
                                                             {"msg", 5}});
    // Only the bare numbers from 0 up survive: of 1, -1, "2" and 3 the negative and the quoted one
    // are dropped without failing the message.
    EXPECT_EQ(c.bad, (std::vector<size_t>{1, 3}));
    EXPECT_FALSE(c.msg);  // only a text is shown
    c = Decoded<CoinsCredit>(
        "COINSUPDATE",
        Json{{"type", "iap"}, {"status", "credited"}, {"purchaseId", "SBX-1"}, {"msg", "Done"}});
    EXPECT_EQ(c.purchaseId, "SBX-1");
    EXPECT_EQ(c.msg, "Done");
}

TEST(ShopMessages, BadMessagesAreRefusedWithTheirReason) {
    ExpectRefused({
        {"power count", "POWERSTABLE", Json{{"evenPower", 1}}, "missing key \"oddPower\""},
        {"balance", "UC", Json{{"coins", "rich"}}, "key \"coins\": not a number: \"rich\""},
        {"credit type", "COINSUPDATE", Json{{"status", "credited"}}, "missing key \"type\""},
        {"credit without status", "COINSUPDATE", Json{{"type", "iap"}, {"purchaseId", "SBX-1"}},
         "missing key \"status\""},
    });
}

TEST(DiceMessages, SeatCommitmentsReadWhateverCame) {
    SeedCommitments s =
        Decoded<SeedCommitments>("DSC", Json{{"tbid", "t"}, {"diceSeedHashes", {"ab", 3, ""}}});
    EXPECT_EQ(s.tbid, "t");
    // A hash that is not text becomes an empty string instead of being dropped, so each later hash
    // keeps its place in the list.
    EXPECT_EQ(s.seedHashes, (std::vector<std::string>{"ab", "", ""}));
    EXPECT_TRUE(Decoded<SeedCommitments>("DSC", Json::array()).seedHashes.empty());
}

TEST(Requests, MovesListTheirKeysInTheServersOrder) {
    // The dumped texts are compared, so the order of the keys counts. It depends on the flag:
    // "diceValue" comes before "kukari" without a capture and after it with one, where "kill" is
    // added.
    EXPECT_EQ(Encode(MoveRequest{false, 3, 1, std::nullopt}).dump(),
              R"({"en":"MUK","data":{"wk":false,"diceValue":3,"kukari":1}})");
    EXPECT_EQ(Encode(MoveRequest{true, 3, 1, std::vector<CaptureRecord>{{2, 0, 38}}}).dump(),
              R"({"en":"MUK","data":{"wk":true,"kukari":1,"diceValue":3,)"
              R"("kill":[{"osi":2,"okukari":0,"movestep":38}]}})");
    // Optional parts that are not set are left out of the message altogether, not sent as null.
    EXPECT_EQ(Encode(CoinsUpdateRequest{"ads", std::nullopt, std::nullopt,
                                        std::vector<std::string>{"T-1"}})
                  .dump(),
              R"({"en":"COINSUPDATE","data":{"type":"ads","tokens":["T-1"]}})");
    EXPECT_STREQ(EventOf(ClientRequest{NonceRequest{}}), "GETNONCE");
}

}  // namespace
}  // namespace client::messages
