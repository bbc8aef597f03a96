// The quick chat, play again and quick table keys: what good messages decode to, why bad ones are
// refused, and the requests' exact text (the server reads its keys in this order).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/messages/decode.h"
#include "client/net/messages/encode.h"

namespace client::messages {
namespace {

// The seat may arrive as numeric text or as a number: "3" and 0 both decode into si. The range
// allowed for id depends on the type sent with it, 0..5 for a reaction and 0..9 for a phrase, so 6
// is refused as a reaction though it lies within a phrase's range.
TEST(ChatMessages, ARelayNamesTheSeatAndOneOfTheClientsPresets) {
    auto c = std::get<ChatMessage>(
        DecodeServerMessage("CHAT", Json{{"si", "3"}, {"type", "reaction"}, {"id", 5}}));
    EXPECT_EQ(c.si, 3);
    EXPECT_EQ(c.kind, ChatKind::Reaction);
    EXPECT_EQ(c.id, 5);
    c = std::get<ChatMessage>(
        DecodeServerMessage("CHAT", Json{{"si", 0}, {"type", "phrase"}, {"id", 9}}));
    EXPECT_EQ(c.kind, ChatKind::Phrase);
    EXPECT_EQ(c.id, 9);

    struct Bad {
        Json data;
        std::string error;
    };
    // Each row breaks one rule and keeps the others, so the exact error can be expected. Seat 4,
    // phrase 10 and reaction 6 are each one past the end of their range. Text is accepted for a
    // number only if it reads as one: "hi" is refused and quoted back.
    const std::vector<Bad> bad = {
        {{{"si", 4}, {"type", "phrase"}, {"id", 0}}, "\"si\" 4 is outside 0..3"},
        {{{"si", 1}, {"type", "text"}, {"id", 0}}, "\"type\" \"text\" is not a chat kind"},
        {{{"si", 1}, {"type", "phrase"}, {"id", 10}}, "\"id\" 10 is outside 0..9"},
        {{{"si", 1}, {"type", "reaction"}, {"id", 6}}, "\"id\" 6 is outside 0..5"},
        {{{"si", 1}, {"type", "reaction"}, {"id", -1}}, "\"id\" -1 is outside 0..5"},
        {{{"si", 1}, {"type", "phrase"}}, "missing key \"id\""},
        {{{"si", 1}, {"type", "phrase"}, {"id", "hi"}}, "key \"id\": not a 32-bit integer: \"hi\""},
    };
    for (const Bad& b : bad) {
        // ADD_FAILURE is reached only when nothing was thrown, and it is not fatal, so the
        // remaining rows still run. An exception of another type is not caught here and fails the
        // whole test.
        try {
            DecodeServerMessage("CHAT", b.data);
            ADD_FAILURE() << b.data.dump() << ": decoded";
        } catch (const ServerValueError& e) {
            EXPECT_EQ(std::string(e.what()), b.error) << b.data.dump();
        }
    }
}

// Each status brings its own keys: players and Timer with waiting, reason, msg and si with ended,
// nothing beyond tbid with started. Keys that a status does not send leave their fields empty and
// are not an error.
TEST(PlayAgainMessages, EachStatusKeepsWhatTheCardShows) {
    // The refused messages below are copied from this one, so a change here changes them too.
    const Json waiting = {{"tbid", "tb-7"},
                          {"status", "waiting"},
                          {"players",
                           {{{"si", 0}, {"un", "Asha"}, {"state", "ready"}},
                            {{"si", 2}, {"un", "Mia"}, {"state", "asked"}}}},
                          {"Timer", 27}};
    auto w = std::get<PlayAgainStatus>(DecodeServerMessage("PLAYAGAIN", waiting));
    EXPECT_EQ(w.tbid, "tb-7");
    EXPECT_EQ(w.status, PlayAgainStatus::Status::Waiting);
    // Fatal on purpose: with fewer than two players, the indexing below would read past the end of
    // the vector.
    ASSERT_EQ(w.players.size(), 2u);
    // The second entry sits at seat 2, so a player's place in the list is not the seat number.
    EXPECT_EQ(w.players[1].si, 2);
    EXPECT_EQ(w.players[1].name, "Mia");
    EXPECT_EQ(w.players[0].state, PlayAgainMember::State::Ready);
    EXPECT_EQ(w.players[1].state, PlayAgainMember::State::Asked);
    EXPECT_EQ(w.timer, 27);

    auto e = std::get<PlayAgainStatus>(
        DecodeServerMessage("PLAYAGAIN", Json{{"tbid", "tb-7"},
                                              {"status", "ended"},
                                              {"reason", "declined"},
                                              {"msg", "Mia does not want to play again."},
                                              {"si", 2}}));
    EXPECT_EQ(e.status, PlayAgainStatus::Status::Ended);
    EXPECT_EQ(e.reason, "declined");
    EXPECT_EQ(e.msg, "Mia does not want to play again.");
    EXPECT_EQ(e.si, 2);
    EXPECT_TRUE(e.players.empty());
    EXPECT_FALSE(e.timer);

    auto s = std::get<PlayAgainStatus>(
        DecodeServerMessage("PLAYAGAIN", Json{{"tbid", "tb-7"}, {"status", "started"}}));
    EXPECT_EQ(s.status, PlayAgainStatus::Status::Started);

    struct Bad {
        Json data;
        std::string error;
    };
    // A Json copy is deep, so changing a nested member leaves the waiting message as it was and
    // only one value differs from a message that decodes.
    Json badState = waiting;
    badState["players"][0]["state"] = "maybe";
    Json badSeat = waiting;
    badSeat["players"][1]["si"] = 7;
    // Members of the players array are checked as strictly as the outer keys: one bad state or
    // seat refuses the whole message.
    const std::vector<Bad> bad = {
        {{{"tbid", "t"}, {"status", "paused"}}, "\"status\" \"paused\" is not a play-again status"},
        {{{"status", "started"}}, "missing key \"tbid\""},
        {badState, "\"state\" \"maybe\" is not a member's state"},
        {badSeat, "\"si\" 7 is outside 0..3"},
        {{{"tbid", "t"}, {"status", "waiting"}, {"Timer", -3}}, "\"Timer\" -3 is below 0"},
        {{{"tbid", "t"}, {"status", "waiting"}, {"players", "all"}}, "\"players\" is not an array"},
    };
    for (const Bad& b : bad) {
        try {
            DecodeServerMessage("PLAYAGAIN", b.data);
            ADD_FAILURE() << b.data.dump() << ": decoded";
        } catch (const ServerValueError& ex) {
            EXPECT_EQ(std::string(ex.what()), b.error) << b.data.dump();
        }
    }
}

// Two events carry the flag: TAD decodes straight to a snapshot, GTI to a table info that holds
// one, and both must agree. Reading is lenient, unlike the chat keys: "soon" gives false and no
// error.
TEST(QuickTables, TheSnapshotSaysWhetherItsTableIsQuick) {
    const Json base = {{"gameType", "normal"}, {"_id", "t"}, {"winScore", "100"}};
    struct Case {
        Json quick;  // null: no key
        bool expected;
    };
    // The text "true" counts as true, like the boolean.
    for (const Case& c : std::vector<Case>{
             {nullptr, false}, {true, true}, {"true", true}, {false, false}, {"soon", false}}) {
        Json data = base;
        // The data is copied from base for every row, so no row inherits the flag of the one
        // before.
        if (!c.quick.is_null()) data["quick"] = c.quick;
        EXPECT_EQ(std::get<TableSnapshot>(DecodeServerMessage("TAD", data)).quick, c.expected)
            << data.dump();
        EXPECT_EQ(std::get<TableInfo>(DecodeServerMessage("GTI", data)).snapshot.quick, c.expected)
            << data.dump();
    }
}

// The whole text is compared, so a change in key order fails even where the JSON means the same.
// The order is not alphabetical ("type" comes before "id"), so it has to survive from the encoder
// to the dump.
TEST(Requests, ChatPlayAgainAndQuickTablesListTheirKeysInTheServersOrder) {
    EXPECT_EQ(Encode(ChatRequest{ChatKind::Phrase, 4}).dump(),
              R"({"en":"CHAT","data":{"type":"phrase","id":4}})");
    EXPECT_EQ(Encode(ChatRequest{ChatKind::Reaction, 0}).dump(),
              R"({"en":"CHAT","data":{"type":"reaction","id":0}})");
    // An unset answer leaves "yes" out altogether, while false is written, so the two stay
    // distinct for the receiver.
    EXPECT_EQ(Encode(PlayAgainRequest{"tb-7", std::nullopt}).dump(),
              R"({"en":"PLAYAGAIN","data":{"tbid":"tb-7","diceProtocol":2}})");
    EXPECT_EQ(Encode(PlayAgainRequest{"tb-7", false}).dump(),
              R"({"en":"PLAYAGAIN","data":{"tbid":"tb-7","yes":false,"diceProtocol":2}})");
    // The flag goes last, after diceProtocol. An empty game type, as in the next request, drops
    // its key in the same way as a false flag.
    EXPECT_EQ(Encode(PlayGameRequest{4, 100, "diceLess", true}).dump(),
              R"({"en":"PLAY_GAME","data":{"maxSeat":4,"boot":100,"gameType":"diceLess",)"
              R"("diceProtocol":2,"quick":true}})");
    // A normal table is asked for as before: no added key.
    EXPECT_EQ(Encode(PlayGameRequest{2, 10, "", false}).dump(),
              R"({"en":"PLAY_GAME","data":{"maxSeat":2,"boot":10,"diceProtocol":2}})");
    // The 10 under "bv" is not among the four values passed here, yet it is part of the expected
    // text.
    EXPECT_EQ(Encode(CreatePrivateTableRequest{"AB12", 2, "u1", true}).dump(),
              R"({"en":"CPT","data":{"bv":10,"code":"AB12","maxSeat":2,"uid":"u1",)"
              R"("diceProtocol":2,"quick":true}})");
}

}  // namespace
}  // namespace client::messages
