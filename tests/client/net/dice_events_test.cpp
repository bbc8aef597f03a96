// The dice check from the wire to the result card: the game request's "diceProtocol", this
// client's commitment once the table's is known and its seed once every seat's is, the record of
// every message and request on the way (held rejoin events too, a drop, a restart of the app), and
// the mark and roll panel at "WD", placed clear of the card's buttons.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "client/core/dice_crypto.h"
#include "client/net/dice_events.h"
#include "client/net/local_route.h"
#include "client/net/messages/encode.h"
#include "client/net/other_areas.h"
#include "client/table/dice_proof_card.h"
#include "engine/draw_list.h"
#include "tests/client/table/table_events_fixture.h"

namespace client::test {
namespace {

namespace dc = dice_crypto;

// The vectors are parsed on the first call and kept in a function-local static, so the later calls
// return the same object. Callers get a const reference and copy what they want to alter.
const Json& Vectors() {
    static const Json v = [] {
        std::ifstream in(LUDO_DICE_VECTORS);
        return Json::parse(in);
    }();
    return v;
}

// Hashes the bytes the hex text stands for, not its characters: "ab" is hashed as one byte, not
// two. The text must be valid hex, since the result of FromHex is dereferenced unchecked.
std::string Sha(const std::string& hex) {
    return dc::Sha256Hex(*dc::FromHex(hex));
}

// A two-seat game of the vectors' table: this client at seat 0 with the vectors' seed 0, a bot at
// seat 2 whose seed follows from the secret.
class DiceCheck : public TableEventsTest {
  protected:
    // The base set-up goes first because it creates gs, which the last line uses. The table id and
    // the secret must be read before the bot's seed, which is computed from both.
    void SetUp() override {
        TableEventsTest::SetUp();
        const Json& v = Vectors();
        table_ = v["tableId"];
        secret_ = *dc::FromHex(v["secret"]);
        own_ = v["seeds"][0];
        bot_ = dc::BotSeedHex(secret_, table_, 2);
        // Replaces the drawing of a seed with the vectors' seed, so the commitment, the revealed
        // seed and each derived value can be predicted. The lambda reads own_ when it is called,
        // and a ledger that is replaced later loses it.
        gs->diceLedger.drawSeed = [this] { return own_; };
    }

    // Hands the requests sent since the last look to the record, as the connection does once it
    // has written them to the socket (this fixture's connection is never opened).
    std::vector<Json> Deliver() {
        std::vector<Json> fresh;
        const std::vector<Json> all = Sent();
        // Sent() gives the whole list since the set-up, so delivered_ is an index into it. A call
        // of ClearSent() would shorten that list and leave the index pointing past requests not
        // yet handed over.
        for (size_t i = delivered_; i < all.size(); ++i) {
            // Requests of other kinds are not recorded, but they are still returned to the caller
            // as fresh.
            if (auto request = DiceRequest(all[i]))
                dice_events::RecordSent(*request, gs->diceLedger);
            fresh.push_back(all[i]);
        }
        delivered_ = all.size();
        return fresh;
    }
    // The record of a logged request the dice record takes ("DSH", "DSR", "RC").
    static std::optional<messages::ClientRequest> DiceRequest(const Json& r) {
        const Json& d = r["data"];
        if (r["en"] == "DSH") return messages::SeedHashRequest{d["tbid"], d["hash"]};
        if (r["en"] == "DSR") return messages::SeedRevealRequest{d["tbid"], d["seed"]};
        if (r["en"] == "RC") return messages::RollRequest{d["si"], d["tbid"], d["rollType"]};
        return std::nullopt;
    }

    // Carries both the table's commitment and diceProtocol 2. Together they make the client answer
    // with its own commitment; tests erase one or both to see that it then stays silent.
    Json Gti() const {
        return Json{{"gameType", "normal"},
                    {"_id", table_},
                    {"maxSeat", 2},
                    {"entryFee", 100},
                    {"players", Json::array()},
                    {"si", 0},
                    {"uid", "me"},
                    {"diceCommit", Vectors()["commitment"]},
                    {"diceProtocol", 2}};
    }
    // One entry for each of the four seats, in seat order. Seats 1 and 3 are free in this two-seat
    // game, so their entries are empty strings, which keeps the bot's hash at index 2.
    Json Hashes() const { return Json::array({Sha(own_), "", Sha(bot_), ""}); }
    // The commitment is a parameter so that a test can send a different one here than "GTI" gave.
    // Seeds and hashes appear side by side, since by now every taken seat has revealed.
    Json Tad(const std::string& commit) const {
        Json tad = Snapshot("normal", Json::array({Player(0), Json::object(), Player(2)}));
        tad["_id"] = table_;
        tad["maxSeat"] = "2";
        tad["diceCommit"] = commit;
        tad["diceSeeds"] = Json::array({own_, "", bot_, ""});
        tad["diceSeedHashes"] = Hashes();
        tad["diceWithheld"] = Json::array();
        return tad;
    }

    // The start: the game request, "GTI", "DSC" and "TAD", with this client's answers.
    void Start(const std::string& tadCommit = "") {
        // The game request is only encoded and looked at, not sent, so it leaves nothing in the
        // list of sent requests.
        const Json request = messages::Encode(sem->PLAY_GAME(2, 100));
        EXPECT_EQ(request["data"]["diceProtocol"], 2);
        EXPECT_FALSE(request["data"].contains("diceSeed")) << "no seed in the clear";
        gs->userinfo.Player_Seat = 0;
        Event("GTI", Gti());
        // The commitment has to be recorded as sent before "DSC" comes; without this step the
        // client would hold its seed back. The second Deliver does the same for the seed before
        // "TAD".
        Deliver();
        Event("DSC", Json{{"tbid", table_}, {"diceSeedHashes", Hashes()}});
        Deliver();
        Show("LudoPlay");
        gs->gameType = GS::GameType::ONLINE;
        Event("TAD",
              Tad(tadCommit.empty() ? Vectors()["commitment"].get<std::string>() : tadCommit));
        Step(2);
    }

    // Computes the value from the secret, the table id, the seeds by seat, the roll's number and
    // its type. The seat that rolls is not an input, so a test may give roll 3 to either seat.
    // Rolls count from 0 here, while the mark's text counts from 1.
    int Derive(int n, const std::string& type = "normal") const {
        std::array<std::string, 4> hex{own_, "", bot_, ""};
        return *dc::DeriveRoll(secret_, table_, *dc::SeedsFromHex(hex), uint32_t(n), type);
    }

    // A fixed board: it does not follow the values rolled, because these tests look at the dice
    // and not at the moves.
    static Json Board() {
        return Json::array({Seat(0, {1, 1, 1, 1}, 0, {2, 2, 2, 2}), Json::object(),
                            Seat(2, {1, 1, 1, 1}, 0, {0, 0, 0, 0}), Json::object()});
    }

    // Roll n (seats 0 and 2 in turn): its turn start, the own request, its "RC" when `shown`.
    int Roll(int n, bool shown = true, const std::string& type = "normal") {
        // Even rolls belong to seat 0 and odd ones to the bot: rolls 0 to 5 give each seat three.
        const int seat = n % 2 ? 2 : 0;
        const int value = Derive(n, type);
        if (shown) {
            // The turn start names the last roll shown.
            Json uts = Turn(seat, Board(), lastShownValue_);
            // After a roll that was not shown, this still names the one before it. With roll 0
            // shown and roll 1 hidden, the turn start of roll 2 carries rn 0, so the turn start
            // does not give the hidden roll away.
            uts["rn"] = lastShown_;
            Event("UTS", uts);
            Step(2);
            // Only this client's seat sends a request. It is delivered before the server's "RC"
            // arrives, so the record holds the request ahead of its answer.
            if (seat == 0) link::SendData(sem->Send_RC(type));
            Deliver();
            Event("RC", Json{{"si", seat}, {"ak_si", seat}, {"diceValue", value}, {"rn", n}});
            StepSeconds(0.5);
            lastShown_ = n;
            lastShownValue_ = value;
        }
        // The server's log gets the roll even when it was not shown. That difference between the
        // log and the messages is what the hidden-roll tests rely on.
        log_.push_back(Json{
            {"n", n}, {"si", seat}, {"rollType", type}, {"diceValue", value}, {"derived", true}});
        return value;
    }

    // Copies log_ as it stands, so it must be called after the last roll. Without `reveal` the
    // message has no secret and no log, and there is nothing to derive the rolls from.
    Json Result(bool reveal = true) const {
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
        Json wd{{"tbid", table_}, {"players", players}};
        if (reveal)
            wd["diceReveal"] = {{"secret", Vectors()["secret"]}, {"bots", {2}}, {"log", log_}};
        return wd;
    }

    // A failed ASSERT here returns from this helper only; the test that called it goes on, so the
    // card may still be missing when the test reads it.
    void Finish(const Json& wd) {
        Event("WD", wd);
        StepSeconds(2.2);  // the result card shows after its wait
        ASSERT_TRUE(Shown(gm()->ResultScreen));
    }

    DiceProofCard* card() const { return DiceProofCard::Inst; }
    // Needs the card to exist, so it is read after Finish.
    std::string Mark() const { return card()->DiceProofMarkText->text; }
    // Turns each entry into its "t" followed by its "en" if it has one: a received "GTI" becomes
    // "in GTI", and an entry without a name stays a single word such as "restart".
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (const Json& e : gs->diceLedger.entries)
            out.push_back(e["t"].get<std::string>() +
                          (e.contains("en") ? " " + e["en"].get<std::string>() : ""));
        return out;
    }

    // Both seeds are kept as hex text, the form the messages carry; the secret below is kept as
    // bytes, the form the derivation takes.
    std::string table_, own_, bot_;
    std::vector<uint8_t> secret_;
    Json log_ = Json::array();
    // -1 means that no roll has been shown yet. A test that plays several games must put both
    // values back between them.
    int lastShown_ = -1, lastShownValue_ = 1;
    size_t delivered_ = 0;
};

TEST_F(DiceCheck, CommitsAfterTheTableRevealsAfterEverySeatAndAnHonestGameIsVerified) {
    Start();
    const std::vector<Json> sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    // The first request holds the hash alone; the seed itself follows in the second, after the
    // hashes of all taken seats have come.
    EXPECT_EQ(sent[0], (Json{{"en", "DSH"}, {"data", {{"tbid", table_}, {"hash", Sha(own_)}}}}));
    EXPECT_EQ(sent[1], (Json{{"en", "DSR"}, {"data", {{"tbid", table_}, {"seed", own_}}}}));
    for (int n = 0; n < 6; ++n) Roll(n);
    Finish(Result());
    const std::vector<std::string> kinds = Kinds();
    ASSERT_GE(kinds.size(), 5u);
    // The "out" entries come from Deliver, so this order shows that each answer was recorded
    // between the message that asked for it and the next one.
    EXPECT_EQ((std::vector<std::string>(kinds.begin(), kinds.begin() + 5)),
              (std::vector<std::string>{"in GTI", "out DSH", "in DSC", "out DSR", "in TAD"}));
    ASSERT_TRUE(card());
    EXPECT_TRUE(Shown(card()->DiceProofMark));
    EXPECT_EQ(Mark(), "Dice verified: 6 rolls");
    EXPECT_FALSE(Shown(card()->DiceProofPanel));
    ASSERT_TRUE(card()->DiceProofMark->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(Shown(card()->DiceProofPanel)) << "the roll panel is a tap away";
    EXPECT_EQ(card()->seatHeads[0]->text, "Asha: 3 rolls");
    // The card's rows are packed and not indexed by seat: the bot of seat 2 is in row 1, and row 2
    // is hidden.
    EXPECT_EQ(card()->seatHeads[1]->text, "Botty: 3 rolls");
    EXPECT_FALSE(Shown(card()->seatRows[2])) << "no row for a free seat";
    EXPECT_NE(card()->DiceProofNote->text.find("Every roll was shown to you"), std::string::npos);
    ASSERT_TRUE(
        card()->DiceProofPanel->Find("DiceProofClose")->GetComponent<engine::Button>()->Click());
    EXPECT_FALSE(Shown(card()->DiceProofPanel));
}

// Sends messages that must not be answered, one after another, and looks at the full list of sent
// names after each group, so one request too many at any stage shows up.
TEST_F(DiceCheck, NothingIsSentOutOfOrderOrForAnotherCommitment) {
    Json gti = Gti();
    gti.erase("diceCommit");
    Event("GTI", gti);  // a commitment is asked for, but the table showed none of its own
    Json gti2 = Gti();
    gti2.erase("diceProtocol");
    gti2["_id"] = "t-old";
    Event("GTI", gti2);  // an older server: no commitment of the seat is asked for
    EXPECT_TRUE(Sent().empty());
    Event("GTI", Gti());
    // No Deliver comes before this "DSC": the commitment has been logged but not recorded as sent,
    // so the seed must stay back even though the list is right.
    Event("DSC", Json{{"tbid", table_}, {"diceSeedHashes", Hashes()}});
    EXPECT_EQ(SentNames(), std::vector<std::string>{"DSH"}) << "no seed before the commitment left";
    Deliver();
    // The first list has another hash in this client's place; the next message has the right list
    // but names another table. Neither may draw the seed out.
    Event("DSC", Json{{"tbid", table_}, {"diceSeedHashes", {Sha("ab"), "", Sha(bot_), ""}}});
    Event("DSC", Json{{"tbid", "another"}, {"diceSeedHashes", Hashes()}});
    EXPECT_EQ(SentNames(), std::vector<std::string>{"DSH"}) << "no seed for a list without ours";
    Event("DSC", Json{{"tbid", table_}, {"diceSeedHashes", Hashes()}});
    Deliver();
    // The same valid list again, after the seed was delivered: a repeated message must not cause a
    // second "DSR".
    Event("DSC", Json{{"tbid", table_}, {"diceSeedHashes", Hashes()}});
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"DSH", "DSR"})) << "the seed goes once";
}

TEST_F(DiceCheck, EachCheatOfTheServerFailsOrIsNotCheckable) {
    struct Case {
        const char* what;
        std::function<void()> play;  // the game, after which its "WD" comes
        bool reveal;
        std::string mark;
    };
    const std::string commit = Vectors()["commitment"];
    const std::vector<Case> cases = {
        {"the commitment swapped between GTI and TAD",
         [this] {
             // 64 characters is the length of a SHA-256 hash in hex, so the value is well formed
             // and merely different. The mark quotes the first eight characters of each
             // commitment.
             Start(std::string(64, 'b'));
             Roll(0);
         },
         true,
         "Dice check failed at roll 1: expected commitment " + commit.substr(0, 8) +
             ", seen bbbbbbbb"},
        {"a roll logged but never sent",
         [this] {
             Start();
             Roll(0);
             // Roll number 1 goes into the log with neither turn start nor "RC". The mark calls it
             // roll 2, because it counts from 1.
             Roll(1, false);
             Roll(2);
         },
         true,
         "Dice check failed at roll 2: expected " + std::to_string(Derive(1)) +
             " shown, seen none"},
        {"no commitment",
         [this] {
             Json gti = Gti();
             gti.erase("diceCommit");
             gti.erase("diceProtocol");
             Event("GTI", gti);
             Show("LudoPlay");
             gs->gameType = GS::GameType::ONLINE;
             gs->userinfo.Player_Seat = 0;
             Json tad = Snapshot("normal", Json::array({Player(0), Json::object(), Player(2)}));
             tad["_id"] = table_;
             Event("TAD", tad);
         },
         false, "Dice not checkable: no commitment from the server"},
    };
    for (const Case& c : cases) {
        // Each case starts as a game of its own: empty log, no roll shown, and requests of the
        // earlier cases skipped so that they do not enter the new record. The new ledger has lost
        // the fixed seed, so it is set again.
        log_ = Json::array();
        lastShown_ = -1;
        lastShownValue_ = 1;
        delivered_ = Sent().size();
        gs->diceLedger = DiceLedger{};
        gs->diceLedger.drawSeed = [this] { return own_; };
        c.play();
        Finish(Result(c.reveal));
        EXPECT_TRUE(Shown(card()->DiceProofMark)) << c.what;
        EXPECT_EQ(Mark(), c.mark) << c.what;
        Show("Dashboard");  // the next game starts from the lobby
    }
}

TEST_F(DiceCheck, HeldRejoinEventsCountOnceAndADropMakesTheRollsAwayChecked) {
    Start();
    Roll(0);
    // The recorded drop is what makes an unseen roll count as rolled while away. Without it, a
    // logged roll that was not shown is a failure, as in the hidden-roll case above.
    dice_events::RecordDrop(gs->diceLedger);
    Roll(1, false);  // away
    // Roll 2 is not shown as an event either, but its value comes back in the snapshot below as
    // "uldv" with "rn" 2, so it can still be checked.
    const int last = Roll(2, false);
    Json rj =
        Snapshot("normal", Json::array({Seat(0, {1, 1, 1, 1}, 0, {2, 2, 2, 2}), Json::object(),
                                        Seat(2, {1, 1, 1, 1}, 0, {0, 0, 0, 0}), Json::object()}));
    rj.update(Json{{"_id", table_},
                   {"fromPlay", false},
                   {"si", 0},
                   {"uid", "me"},
                   {"maxSeat", 2},
                   {"turn", 1},
                   {"uldv", last},
                   {"Timer", 20},
                   {"tt", 30},
                   {"leave_players", Json::array()},
                   {"diceCommit", Vectors()["commitment"]},
                   {"diceSeeds", {own_, "", bot_, ""}},
                   {"diceProtocol", 2},
                   {"diceSeedHashes", Hashes()},
                   {"diceWithheld", Json::array()},
                   {"rn", 2}});
    for (const char* w : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"})
        rj[w] = Json{{"bonus", 0}, {"winning", 0}};
    Show("Dashboard");
    gs->isCanRejoin = true;
    Event("RJT_GTI", rj);
    // A turn event after the snapshot is held until it is applied, and recorded as it came.
    Json uts = Turn(1, Board(), last);
    uts["si"] = 0;
    uts["rn"] = 2;
    Event("UTS", uts);
    auto turnStarts = [this] {
        const std::vector<std::string> kinds = Kinds();
        return std::count(kinds.begin(), kinds.end(), "in UTS");
    };
    // Counted after the event has arrived and before any frame runs, so the event is already in
    // the record; the frames that follow replay it and must add nothing.
    const auto held = turnStarts();
    StepSeconds(1.5);
    EXPECT_EQ(turnStarts(), held) << "the replayed turn start is not counted again";
    gs->isCanRejoin = false;
    gs->isAppPause = false;
    // Sent by hand instead of through Roll(3), which would give an odd roll to the bot, while this
    // turn is seat 0's. The log entry is therefore added by hand too.
    link::SendData(sem->Send_RC("normal"));
    Deliver();
    Event("RC", Json{{"si", 0}, {"ak_si", 0}, {"diceValue", Derive(3)}, {"rn", 3}});
    log_.push_back(Json{
        {"n", 3}, {"si", 0}, {"rollType", "normal"}, {"diceValue", Derive(3)}, {"derived", true}});
    Finish(Result());
    // Rolls 0 and 3 were seen as events and roll 2 through the snapshot, which makes 3 of 4; roll
    // 1 is the one that went by while away.
    EXPECT_EQ(Mark(), "Dice checked: 3 of 4 rolls (1 while away)");
    EXPECT_NE(card()->DiceProofNote->text.find("1 roll was rolled while you were away"),
              std::string::npos)
        << card()->DiceProofNote->text;
}

TEST_F(DiceCheck, ARestartOfTheAppBringsTheRecordBackWithTheRejoin) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("ludo-dice-restart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    auto store = std::make_shared<DiceRecordStore>(folder.string());
    // The store is attached before the game starts, so the record on the device begins with "GTI".
    // Both ledgers share it, the second one reading what the first one wrote.
    gs->diceLedger.SetStore(store);
    Start();
    Roll(0);
    Roll(1);
    // The app stops and starts again: the ledger in memory is gone, the record on the device not.
    gs->diceLedger = DiceLedger{};
    // The fixed drawSeed is deliberately left out of this comparison: a seed drawn anew would not
    // come from own_, and the check of ownSeed below would notice.
    gs->diceLedger.SetStore(store);
    Json rj = Tad(Vectors()["commitment"]);
    rj.update(Json{{"fromPlay", false},
                   {"si", 0},
                   {"uid", "me"},
                   {"turn", 0},
                   {"uldv", Derive(1)},
                   {"Timer", 20},
                   {"tt", 30},
                   {"diceProtocol", 2},
                   {"leave_players", Json::array()},
                   {"rn", 1}});
    for (const char* w : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"})
        rj[w] = Json{{"bonus", 0}, {"winning", 0}};
    Show("Dashboard");
    gs->isCanRejoin = true;
    Event("RJT_GTI", rj);
    StepSeconds(1.5);
    const std::vector<std::string> kinds = Kinds();
    // The rejoin itself brings "RJT_GTI", so a leading "in GTI" can only have come from the stored
    // record.
    EXPECT_EQ(kinds[0], "in GTI") << "the record of before the restart";
    EXPECT_EQ(gs->diceLedger.ownSeed, own_);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "restart"), kinds.end());
    // delivered_ was last set in Roll(1), so an equal size means that neither the commitment nor
    // the seed was sent a second time by the rejoin.
    EXPECT_TRUE(Sent().size() == delivered_) << "nothing sent again after the restart";
    gs->isCanRejoin = false;
    gs->isAppPause = false;
    Roll(2);
    Finish(Result());
    // All three rolls were seen, since the snapshot's last roll is the one shown before the
    // restart. Even so, a game with a restart reads "checked" and not "verified".
    EXPECT_EQ(Mark(), "Dice checked: 3 of 3 rolls (0 while away)");
    std::filesystem::remove_all(folder);
}

TEST_F(DiceCheck, AGamePlayedOnThisDeviceRecordsNothingAndShowsNoMark) {
    // Setting a route is what marks the game as played on this device. The same "GTI" that draws a
    // commitment in the other tests must then be neither recorded nor answered.
    SetLocalRequestRoute([](const messages::ClientRequest&) {});
    Event("GTI", Gti());
    Show("LudoPlay");
    Event("RC", Json{{"si", 0}, {"ak_si", 0}, {"diceValue", 4}, {"rn", 0}});
    SetLocalRequestRoute({});
    EXPECT_TRUE(gs->diceLedger.entries.empty());
    EXPECT_TRUE(Sent().empty());
}

// The mark sits in its own band of the card: for every kind of verdict, the longest failure
// included, it covers none of the card's buttons and its text stays inside it.
TEST_F(DiceCheck, TheMarkNeverOverlapsTheCardsButtons) {
    Start();
    Roll(0);
    // Four rows, so that all four rank buttons show (a two-seat result shows two).
    Json four = Result();
    for (int si : {1, 3})
        four["players"].push_back(
            Json{{"si", si},
                 {"rank", si + 2},
                 {"score", "0"},
                 {"prize", "0"},
                 {"ui", {{"_id", "seat" + std::to_string(si)}, {"un", "Bot"}, {"pp", ""}}}});
    Finish(four);
    const std::vector<std::string> marks = {
        "Dice verified: 1 roll",
        "Dice checked: 123 of 130 rolls (7 while away)",
        "Dice not checkable: no commitment from the server",
        "Dice check failed at roll 117: expected 4, seen 6",
        "Dice check failed at roll 128: expected seat 4's highPower 12, seen 13",
        "Dice check failed at roll 1: expected every commitment before your seed, seen your seed "
        "first",
    };
    engine::Node* result = gm()->ResultScreen;
    for (const std::string& mark : marks) {
        ASSERT_LE(mark.size(), 100u) << mark;
        card()->DiceProofMarkText->text = mark;
        // The text is written straight into the widget, so the size that belongs to its length has
        // to be set along with it before the draw list is built.
        card()->DiceProofMarkText->fontSize = DiceProofCard::MarkFontSize(mark);
        const engine::DrawList list = engine::BuildDrawList(world());
        const engine::Placement* markAt = nullptr;
        std::vector<std::pair<std::string, engine::Placement>> buttons;
        for (const engine::HitTarget& t : list.targets) {
            if (t.kind != engine::HitKind::Button) continue;
            bool onCard = false;
            // Walks up the parents to find out whether the target lies under the result screen;
            // buttons elsewhere in the world do not count.
            for (const engine::Node* n = t.node; n; n = n->parent()) onCard |= n == result;
            if (!onCard) continue;
            if (t.node == card()->DiceProofMark)
                markAt = &t.at;
            else
                buttons.push_back({t.node->name(), t.at});
        }
        ASSERT_TRUE(markAt) << "the mark is on the card";
        ASSERT_GE(buttons.size(), 5u) << "LOBBY and the four rank buttons";
        // Gives left, right, lower and upper bounds. A placement's x and y are the position of its
        // pivot, and px and py say where in the box that lies: x 100, w 40 and px 0.5 give 80 and
        // 120.
        auto edges = [](const engine::Placement& p) {
            return std::array<float, 4>{p.x - p.w * p.px, p.x + p.w * (1 - p.px), p.y - p.h * p.py,
                                        p.y + p.h * (1 - p.py)};
        };
        const auto m = edges(*markAt);
        for (const auto& [name, at] : buttons) {
            const auto b = edges(at);
            // Two boxes are apart if they are separated along at least one axis; edges that just
            // touch are allowed.
            const bool apart = b[1] <= m[0] || b[0] >= m[1] || b[3] <= m[2] || b[2] >= m[3];
            EXPECT_TRUE(apart) << mark << " overlaps " << name;
        }
        // Its lines (a face's height about 1.2 times its size, a letter about 0.62 wide) fit
        // inside the badge's rounded ends.
        const int size = DiceProofCard::MarkFontSize(mark);
        const float width = 0.62f * float(size) * float(mark.size());
        // An estimate with 800 as the width of a line. At size 20, a text of 93 letters is about
        // 1153 wide, which gives 1 + 1 = 2 lines and needs a height of 48.
        const int lines = int(width / 800.0f) + 1;
        EXPECT_LE(card()->DiceProofMarkText->size.w, markAt->w - 40) << mark;
        EXPECT_LE(lines, 2) << mark;
        EXPECT_LE(1.2f * size * lines, markAt->h) << mark;
    }
}

}  // namespace
}  // namespace client::test
