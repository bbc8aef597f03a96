// The dice check from the wire to the result card: the game request's seed, the commitment and
// seeds of the table's messages, the numbered rolls, and the mark and roll panel at "WD".

#include <gtest/gtest.h>

#include <fstream>

#include "client/table/dice_proof.h"
#include "client/table/dice_proof_card.h"
#include "tests/client/net/table_events_fixture.h"

namespace client::test {
namespace {

// Parsed once, on first use, and shared by the tests. The table id, secret, commitment and seeds
// are used as one set: a commitment checked against another secret fails, as one of the cases
// below shows.
const Json& Vectors() {
    static const Json v = [] {
        std::ifstream in(LUDO_DICE_VECTORS);
        return Json::parse(in);
    }();
    return v;
}

// Plays the server's side of a game. Start() opens the table, Roll() derives a roll and adds it to
// log_, Result() wraps that log in the final message and Finish() delivers it. The client's ledger
// is fed only by the events, so a test can make what the client saw differ from what the log
// holds.
class DiceCheck : public TableEventsTest {
  protected:
    // A two-seat game of the vectors' table (own seat 0 against seat 2) with `rolls` rolls, seen
    // through "GTI", "TAD", "UTS" and "RC"; returns the "WD" an honest server sends after it.
    Json PlayGame(int rolls) {
        Start();
        for (int n = 0; n < rolls; ++n) Roll(n, true);
        return Result();
    }

    // The game request with the own seed, the table's first message and its snapshot.
    void Start() {
        const Json& v = Vectors();
        table_ = v["tableId"];
        // Some tests play several games on one fixture; numbering restarts at 0, so the old log
        // must go.
        log_ = Json::array();
        const std::string ownSeed = v["seeds"][0];
        // Must be in place before PLAY_GAME, which puts the drawn seed into the request. A random
        // seed would not be the one that Roll() derives with.
        gs->diceLedger.drawSeed = [ownSeed] { return ownSeed; };
        const Json request = sem->PLAY_GAME(2, 100);
        EXPECT_EQ(request["data"]["diceSeed"], ownSeed);
        gs->userinfo.Player_Seat = 0;
        Event("GTI", Json{{"gameType", "normal"},
                          {"_id", table_},
                          {"maxSeat", 2},
                          {"entryFee", 100},
                          {"players", Json::array()},
                          {"si", 0},
                          {"uid", "me"},
                          {"diceCommit", v["commitment"]}});
        Show("LudoPlay");
        gs->gameType = GS::GameType::ONLINE;
        // The empty object in the middle keeps seat 1 free, so the second player stays at index 2.
        Json tad = Snapshot("normal", Json::array({Player(0), Json::object(), Player(2)}));
        tad["_id"] = table_;
        tad["maxSeat"] = "2";
        AddDiceKeys(tad);
        Event("TAD", tad);
        Step(2);
    }

    // The seed list is indexed by seat; the empty strings belong to the free seats 1 and 3. The
    // first snapshot and the rejoin snapshot both get these keys, so the two agree on the
    // commitment.
    static void AddDiceKeys(Json& snapshot) {
        const Json& v = Vectors();
        snapshot["diceCommit"] = v["commitment"];
        snapshot["diceSeeds"] = Json::array({v["seeds"][0], "", v["seeds"][2], ""});
    }

    // Roll n of the game (seats 0 and 2 in turn), its turn start and "RC" sent when `seen`.
    int Roll(int n, bool seen) {
        const Json& v = Vectors();
        std::array<std::vector<uint8_t>, 4> seeds;
        seeds[0] = *dice_proof::FromHex(v["seeds"][0]);
        seeds[2] = *dice_proof::FromHex(v["seeds"][2]);
        // Even rolls belong to seat 0 and odd ones to seat 2: rolls 0, 1, 2, 3 go to seats 0, 2,
        // 0, 2.
        const int seat = n % 2 ? 2 : 0;
        // The value depends on the secret, table, seeds and roll number, not on earlier calls, so
        // a roll the client never sees still gets its proper value.
        const int value = *dice_proof::DeriveRoll(*dice_proof::FromHex(v["secret"]), table_, seeds,
                                                  uint32_t(n), "normal");
        if (seen) {
            Json uts = Turn(seat,
                            Json::array({Seat(0, {1, 1, 1, 1}), Json::object(),
                                         Seat(2, {1, 1, 1, 1}), Json::object()}),
                            n ? log_.back()["diceValue"].get<int>() : 1);
            // A turn start repeats the previous roll: the one before roll 3 carries number 2 and
            // that roll's value. Before roll 0 there is none, hence -1 with a placeholder value of
            // 1.
            uts["rn"] = n - 1;
            Event("UTS", uts);
            Step(2);
            Event("RC", Json{{"si", seat}, {"ak_si", seat}, {"diceValue", value}, {"rn", n}});
            StepSeconds(0.5);
        }
        // Logged whether or not the client saw it, which is how a missed roll comes about. It has
        // to follow the turn start above, which reads the previous roll from the end of the log.
        log_.push_back(Json{{"n", n},
                            {"si", seat},
                            {"rollType", "normal"},
                            {"diceValue", value},
                            {"derived", true}});
        return value;
    }

    // Reveals the rolls logged so far, so it is called after the last Roll(). The players carry
    // seats 0 and 2, matching the seats in the log.
    Json Result() const {
        const Json& v = Vectors();
        Json players = Json::array();
        players.push_back(Json{{"si", 0},
                               {"rank", 1},
                               {"score", "60"},
                               {"prize", "200"},
                               {"ui", {{"_id", "me"}, {"un", "Asha"}, {"pp", ""}}}});
        players.push_back(Json{{"si", 2},
                               {"rank", 2},
                               {"score", "20"},
                               {"prize", "0"},
                               {"ui", {{"_id", "seat2"}, {"un", "Botty"}, {"pp", ""}}}});
        return Json{
            {"tbid", table_},
            {"players", players},
            {"diceReveal", {{"secret", v["secret"]}, {"bots", Json::array()}, {"log", log_}}}};
    }

    // A failed ASSERT here ends only this helper; the calling test goes on to its own checks.
    void Finish(const Json& wd) {
        Event("WD", wd);
        StepSeconds(2.2);  // the result card shows after its wait
        ASSERT_TRUE(Shown(gm()->ResultScreen));
    }

    DiceProofCard* card() const { return DiceProofCard::Inst; }
    std::string Mark() const { return card()->DiceProofMarkText->text; }

    std::string table_;
    Json log_;
};

TEST_F(DiceCheck, AnHonestGameIsVerifiedOnTheCardAndATapOpensTheRollPanel) {
    Finish(PlayGame(6));
    ASSERT_TRUE(card());
    EXPECT_TRUE(Shown(card()->DiceProofMark));
    EXPECT_EQ(Mark(), "Dice verified: 6 rolls");
    EXPECT_FALSE(Shown(card()->DiceProofPanel));
    auto* mark = card()->DiceProofMark->GetComponent<engine::Button>();
    ASSERT_TRUE(mark->Click());
    ASSERT_TRUE(Shown(card()->DiceProofPanel));
    // Six rolls are numbered 0 to 5: seat 0 has 0, 2 and 4, seat 2 has 1, 3 and 5. The heads
    // follow the order of the players, not the seat number, so seat 2 is in row 1.
    EXPECT_EQ(card()->seatHeads[0]->text, "Asha: 3 rolls");
    EXPECT_EQ(card()->seatHeads[1]->text, "Botty: 3 rolls");
    EXPECT_EQ(card()->seatHeads[2]->text, "");
    EXPECT_FALSE(Shown(card()->seatRows[2])) << "no row for a free seat";
    // Rolls 0 to 4 reach the ledger twice, by their "RC" and by the next turn start, and must not
    // be counted twice.
    EXPECT_EQ(gs->diceLedger.seen.size(), 6u) << "each roll once, from its \"RC\" and turn start";
    EXPECT_EQ(card()->DiceProofNote->text,
              "Every roll seen matches the revealed log and its seed.");
    ASSERT_TRUE(
        card()->DiceProofPanel->Find("DiceProofClose")->GetComponent<engine::Button>()->Click());
    EXPECT_FALSE(Shown(card()->DiceProofPanel));
}

TEST_F(DiceCheck, ATamperedLogIsCaughtAndAnOlderServerShowsNothing) {
    struct Case {
        const char* what;
        void (*change)(Json& wd);
        std::string mark;  // "" : the line stays hidden
    };
    static const Case cases[] = {
        {"a roll of the log changed",
         [](Json& wd) {
             // Index 2 is the roll the card calls roll 3, since its text counts from one.
             Json& e = wd["diceReveal"]["log"][2];
             // Moves to the next face and wraps round, 3 to 4 and 6 to 1, so the value always
             // changes yet remains a possible die.
             e["diceValue"] = e["diceValue"].get<int>() % 6 + 1;
         },
         "at roll 3"},
        {"another secret", [](Json& wd) { wd["diceReveal"]["secret"] = std::string(64, 'a'); },
         "Dice check failed: the revealed seed does not match its commitment"},
        {"no reveal", [](Json& wd) { wd.erase("diceReveal"); }, ""},
        {"a reveal that does not read", [](Json& wd) { wd["diceReveal"].erase("log"); },
         "Dice check failed: the reveal does not read"},
    };
    for (const Case& c : cases) {
        Json wd = PlayGame(4);
        // Taken before the change, which overwrites this entry; the message must name both values.
        const int derived = wd["diceReveal"]["log"][2]["diceValue"];
        c.change(wd);
        Finish(wd);
        if (c.mark.empty()) {
            EXPECT_FALSE(Shown(card()->DiceProofMark)) << c.what;
            EXPECT_EQ(Mark(), "") << c.what;
        } else {
            EXPECT_TRUE(Shown(card()->DiceProofMark)) << c.what;
            EXPECT_NE(Mark().find(c.mark), std::string::npos) << c.what << ": " << Mark();
        }
        if (std::string(c.what) == "a roll of the log changed") {
            EXPECT_EQ(Mark(),
                      "Dice check failed at roll 3: expected " + std::to_string(derived) +
                          ", the log says " +
                          std::to_string(wd["diceReveal"]["log"][2]["diceValue"].get<int>()));
        }
        Show("Dashboard");  // the next game starts from the lobby
    }
}

TEST_F(DiceCheck, ARejoinedPlayerChecksWhatItSawAndSaysWhatItMissed) {
    // The first pass keeps the ledger through the absence, the second empties it as a restart
    // would.
    for (bool newRun : {false, true}) {
        Start();
        Roll(0, true);
        Roll(1, true);
        Roll(2, false);  // away
        // With this turn start unsent too, nothing repeats roll 2 to the client, so that roll
        // stays missed.
        const int last = Roll(3, false);
        if (newRun) gs->diceLedger = DiceLedger{};  // the app was closed: its record is gone
        // Back at the table: the snapshot names roll 3 as its last roll.
        Json rj = Snapshot("normal", Json::array({Seat(0, {1, 1, 1, 1}), Json::object(),
                                                  Seat(2, {1, 1, 1, 1}), Json::object()}));
        rj["_id"] = table_;
        rj["fromPlay"] = false;
        rj["si"] = 0;
        rj["uid"] = "me";
        rj["maxSeat"] = 2;
        rj["turn"] = 0;
        rj["uldv"] = last;
        rj["Timer"] = 20;
        rj["tt"] = 30;
        rj["leave_players"] = Json::array();
        for (const char* w : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"})
            rj[w] = Json{{"bonus", 0}, {"winning", 0}};
        AddDiceKeys(rj);
        // Together with "uldv" this names roll 3, and the turn start of roll 4 names it again.
        // Rolls 3 and 4 are therefore known in both passes; only the kept ledger also has 0 and 1.
        rj["rn"] = 3;
        Show("Dashboard");
        gs->isCanRejoin = true;
        Event("RJT_GTI", rj);
        StepSeconds(1.5);
        gs->isCanRejoin = false;
        gs->isAppPause = false;
        Roll(4, true);
        Finish(Result());
        // The mark counts the five rolls of the log, not those seen, so it is the same in both
        // passes.
        EXPECT_EQ(Mark(), "Dice verified: 5 rolls") << "new run " << newRun;
        const std::string note = card()->DiceProofNote->text;
        // A new run saw neither the rolls before the drop nor the one while away.
        const std::string missed = newRun ? "3 rolls were missed" : "1 roll was missed";
        EXPECT_NE(note.find(missed + " while away: checked against the log only."),
                  std::string::npos)
            << note;
        // The seed drawn for the request was lost with the emptied ledger, so only the second pass
        // carries this sentence.
        EXPECT_EQ(note.find("Your own seed was not known") != std::string::npos, newRun) << note;
        Show("Dashboard");
    }
}

TEST_F(DiceCheck, MessagesWithoutTheKeysRecordNothing) {
    Show("LudoPlay");
    gs->userinfo.Player_Seat = 0;
    Event("TAD", Snapshot("normal", Json::array({Player(0), Json::object(), Player(2)})));
    Event("RC", Json{{"si", 0}, {"ak_si", 0}, {"diceValue", 4}});
    // This one has a roll number, so only the lack of a commitment can keep it out of the ledger.
    Event("RC", Json{{"si", 0}, {"ak_si", 0}, {"diceValue", 4}, {"rn", 0}});
    EXPECT_TRUE(gs->diceLedger.commitment.empty());
    EXPECT_TRUE(gs->diceLedger.seen.empty()) << "rolls of a table without a commitment";
}

TEST(DiceLedger, SeedsBelongToTheTableThatFollowsTheirRequest) {
    DiceLedger ledger;
    const std::string a = ledger.NewSeed(), b = ledger.NewSeed();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b) << "each request draws its own";
    // The arguments are the table id, its commitment, the own seat and whether this is a rejoin.
    ledger.OnTable("t1", "c1", 0, false);  // both were sent before the table's first message
    EXPECT_EQ(ledger.ownSeeds, (std::vector<std::string>{a, b}));
    ledger.OnRoll(0, 0, 3);
    // Drawn while already seated at t1, so the repeated table message must not add it to the two
    // seeds.
    ledger.NewSeed();  // asked again for the table it sits at: the server keeps the first seed
    ledger.OnTable("t1", "c1", 0, false);
    EXPECT_EQ(ledger.ownSeeds.size(), 2u);
    EXPECT_EQ(ledger.seen.size(), 1u);
    ledger.OnTable("t1", "c1", 0, true);  // back after a drop: what was seen stays
    EXPECT_TRUE(ledger.rejoined);
    EXPECT_EQ(ledger.seen.size(), 1u);
    // A seed is waiting when the rejoin comes, but a rejoined seat was taken by an earlier
    // request, so it must not be credited to t2.
    ledger.NewSeed();
    ledger.OnTable("t2", "c2", 2, true);  // a rejoin of a table this record never saw
    EXPECT_TRUE(ledger.ownSeeds.empty());
    EXPECT_TRUE(ledger.seen.empty());
    EXPECT_EQ(ledger.commitment, "c2");
    EXPECT_EQ(ledger.ownSeat, 2);
}

}  // namespace
}  // namespace client::test
