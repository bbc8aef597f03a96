// The dice check: the derivation against the vectors the server's tests read too, and verdicts
// on a small game built from them (tampered rolls, wrong seeds, missing reveals, a late rejoin).

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "client/table/dice_proof.h"

namespace client::dice_proof {
namespace {

using Json = nlohmann::json;

// The build supplies the path. If the file cannot be read, parse throws and the test fails instead
// of running on no vectors.
Json Vectors() {
    std::ifstream in(LUDO_DICE_VECTORS);
    return Json::parse(in);
}

// Bad hex is reported as a failure and the case goes on with no bytes, so the empty optional is
// never dereferenced.
std::vector<uint8_t> Bytes(const std::string& hex) {
    auto b = FromHex(hex);
    EXPECT_TRUE(b) << hex;
    return b.value_or(std::vector<uint8_t>{});
}

// The index is the seat, and the order must be kept because all four seeds go into the message of
// every roll.
std::array<std::vector<uint8_t>, 4> SeedBytes(const Json& v) {
    std::array<std::vector<uint8_t>, 4> seeds;
    for (size_t i = 0; i < 4; ++i) seeds[i] = Bytes(v["seeds"][i].get<std::string>());
    return seeds;
}

TEST(DiceDerivation, ReproducesTheSharedVectors) {
    const Json v = Vectors();
    const auto secret = Bytes(v["secret"]);
    const std::string table = v["tableId"];
    const auto seeds = SeedBytes(v);
    // The commitment is the hash of the decoded secret bytes, not of their hex text.
    EXPECT_EQ(Sha256Hex(secret), v["commitment"]);
    const Json& m = v["message"];
    // Message and HMAC are compared separately, so a mismatch tells whether the layout of the
    // bytes or the keyed hash is wrong.
    const auto msg = RollMessage(table, seeds, m["n"], m["block"]);
    EXPECT_EQ(ToHex(msg), m["bytes"]);
    EXPECT_EQ(ToHex(HmacSha256(secret, msg)), m["hmac"]);
    int skipped = 0;
    for (const Json& r : v["rolls"]) {
        EXPECT_EQ(DeriveRoll(secret, table, seeds, r["n"], r["rollType"]),
                  r["diceValue"].get<int>())
            << "roll " << r["n"] << " " << r["rollType"];
        // A vector with a "note" is counted as one that covers skipped bytes.
        skipped += r.contains("note");
    }
    // A byte has 256 values, which neither 6 nor 3 divides, so an even die must skip some. Without
    // such vectors a derivation that never skips would pass.
    EXPECT_GE(skipped, 2) << "the vectors cover skipped bytes for six and three faces";
    for (const Json& b : v["botSeeds"]) EXPECT_EQ(BotSeedHex(secret, table, b["si"]), b["seed"]);
    // An unknown roll type yields no value rather than a default face.
    EXPECT_EQ(DeriveRoll(secret, table, seeds, 0, "sixRoll"), std::nullopt);
}

// A finished game of the vectors' table: seats 0 and 2 alternate 12 normal rolls; seat 0 is this
// client (own seed as in the vectors), seat 3's seed is what a bot there gets.
struct Game {
    // What the client noted while playing; Verify holds it against the reveal that comes after the
    // game.
    DiceLedger ledger;
    Reveal reveal;
};

Game FinishedGame() {
    const Json v = Vectors();
    const auto secret = Bytes(v["secret"]);
    Game g;
    g.ledger.tableId = v["tableId"];
    g.ledger.commitment = v["commitment"];
    for (size_t i = 0; i < 4; ++i) g.ledger.seeds[i] = v["seeds"][i];
    // Replaces the vectors' seed for seat 3 by the one derived from the secret, since the reveal
    // lists that seat as a bot and Verify checks bot seeds.
    g.ledger.seeds[3] = BotSeedHex(secret, g.ledger.tableId, 3);
    g.ledger.seedsKnown = true;
    // The seed in use is second in the list, so a match with any of the client's own seeds has to
    // be enough.
    g.ledger.ownSeeds = {"00112233445566778899aabbccddeeff", v["seeds"][0]};
    g.ledger.ownSeat = 0;
    g.reveal.tableId = g.ledger.tableId;
    g.reveal.secret = v["secret"];
    g.reveal.bots = {3};
    std::array<std::vector<uint8_t>, 4> seeds;
    // Read from the ledger, not from the vectors, because seat 3's seed has just changed and every
    // roll depends on it.
    for (size_t i = 0; i < 4; ++i) seeds[i] = Bytes(g.ledger.seeds[i]);
    for (int n = 0; n < 12; ++n) {
        // Even rolls belong to seat 0 and odd ones to seat 2. The roll number equals its index in
        // the log, which the later cases use.
        const int seat = n % 2 ? 2 : 0;
        const int value = *DeriveRoll(secret, g.ledger.tableId, seeds, uint32_t(n), "normal");
        g.reveal.log.push_back({n, seat, "normal", value, true});
        // Seen once by its "RC" and again, without the seat, by the next turn start.
        g.ledger.OnRoll(n, seat, value);
        g.ledger.OnRoll(n, -1, value);
    }
    return g;
}

TEST(DiceVerdict, AnHonestGameIsVerifiedWithEveryRollCounted) {
    Game g = FinishedGame();
    ASSERT_EQ(g.ledger.seen.size(), 12u) << "a turn start's report of a roll adds no entry";
    const Verdict v = Verify(g.ledger, g.reveal);
    ASSERT_EQ(v.kind, Verdict::Kind::Verified) << v.reason;
    EXPECT_EQ(v.rolls, 12);
    EXPECT_EQ(v.missed, 0);
    EXPECT_TRUE(v.ownSeedChecked);
    EXPECT_EQ(v.rollsBySeat[0].size(), 6u);
    EXPECT_EQ(v.rollsBySeat[2].size(), 6u);
    int counted = 0;
    for (int c : v.faceCounts[2]) counted += c;
    EXPECT_EQ(counted, 6);
    // Roll 1 is the first one of seat 2.
    EXPECT_EQ(v.rollsBySeat[2][0], g.reveal.log[1].value);
}

TEST(DiceVerdict, EachTamperingIsCaughtAtItsRoll) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*tamper)(Game&);
        int failedRoll;  // -1: a failure before the rolls
        const char* reason;
    };
    // value % 6 + 1 always gives another valid face: 5 becomes 6 and 6 becomes 1. Where both the
    // log and the seen roll are wrong, the expected reason is the seen one, so that check comes
    // first. Erasing index 4 makes roll 5 follow roll 3, and the failure is placed at the missing
    // 4. Failures of the seeds or the secret come before the rolls and report -1.
    static const Case cases[] = {
        {"a log value changed",
         [](Game& g) { g.reveal.log[5].value = g.reveal.log[5].value % 6 + 1; }, 5,
         "the log's value is not the derived one"},
        {"a roll seen differs from the derived one (and the log agrees with it)",
         [](Game& g) {
             const int other = g.reveal.log[7].value % 6 + 1;
             g.reveal.log[7].value = other;
             g.ledger.seen.clear();
             g.ledger.OnRoll(7, 2, other);
         },
         7, "the roll seen is not the derived one"},
        {"the log gives a roll to another seat", [](Game& g) { g.reveal.log[3].seat = 0; }, 3,
         "the log names another seat"},
        {"queued test dice", [](Game& g) { g.reveal.log[9].derived = false; }, 9,
         "test dice, not derived"},
        {"a roll left out of the log",
         [](Game& g) { g.reveal.log.erase(g.reveal.log.begin() + 4); }, 4, "the log skips roll 5"},
        {"a roll seen after the log's end", [](Game& g) { g.reveal.log.pop_back(); }, 11,
         "a roll seen is missing from the log"},
        {"another secret",
         [](Game& g) { g.reveal.secret[0] = g.reveal.secret[0] == 'a' ? 'b' : 'a'; }, -1,
         "the revealed seed does not match its commitment"},
        {"a short secret", [](Game& g) { g.reveal.secret.resize(10); }, -1,
         "the revealed seed is not 32 bytes of hex"},
        {"the player's seed replaced", [](Game& g) { g.ledger.ownSeeds = {std::string(32, 'a')}; },
         -1, "your seed was replaced"},
        {"a bot seed not derived", [](Game& g) { g.ledger.seeds[3] = std::string(32, 'c'); }, -1,
         "the bot's seed at seat 3 is not derived"},
        {"no seeds announced", [](Game& g) { g.ledger.seedsKnown = false; }, -1,
         "the seats' seeds were never announced"},
        {"an unknown roll type", [](Game& g) { g.reveal.log[2].rollType = "sixRoll"; }, 2,
         "unknown roll type \"sixRoll\""},
        {"a reveal that did not read", [](Game& g) { g.reveal.error = "no \"log\""; }, -1,
         "the reveal does not read: no \"log\""},
    };
    for (const Case& c : cases) {
        // A new game for each row, as every tampering changes the ledger or the reveal.
        Game g = FinishedGame();
        c.tamper(g);
        const Verdict v = Verify(g.ledger, g.reveal);
        EXPECT_EQ(v.kind, Verdict::Kind::Failed) << c.what;
        EXPECT_EQ(v.failedRoll, c.failedRoll) << c.what;
        EXPECT_EQ(v.reason, c.reason) << c.what;
    }
}

TEST(DiceVerdict, AFailedRollNamesWhatWasExpectedAndWhatWasSeen) {
    Game g = FinishedGame();
    // The log is honest in this case, so its value is also the derived one, and the mismatch lies
    // only in what was seen.
    const int derived = g.reveal.log[5].value;
    const int other = derived % 6 + 1;
    // Cleared first so that the false value is the sole report of roll 5 and does not meet the
    // honest one.
    g.ledger.seen.clear();
    g.ledger.OnRoll(5, 2, other);
    const Verdict v = Verify(g.ledger, g.reveal);
    EXPECT_EQ(v.expected, std::to_string(derived));
    EXPECT_EQ(v.seen, std::to_string(other));
}

// With nothing to compare, the verdict is None, which is kept apart from Failed: missing data
// accuses nobody of cheating.
TEST(DiceVerdict, NothingToCheckWithoutARevealACommitmentOrForAnotherTable) {
    Game g = FinishedGame();
    EXPECT_EQ(Verify(g.ledger, std::nullopt).kind, Verdict::Kind::None) << "an older server";
    Game other = FinishedGame();
    other.reveal.tableId = "another-table";
    EXPECT_EQ(Verify(other.ledger, other.reveal).kind, Verdict::Kind::None);
    Game plain = FinishedGame();
    plain.ledger.commitment.clear();
    EXPECT_EQ(Verify(plain.ledger, plain.reveal).kind, Verdict::Kind::None)
        << "no commitment was shown before the rolls";
}

TEST(DiceVerdict, ALateRejoinChecksWhatItSawAndTheRestAgainstTheLogOnly) {
    Game g = FinishedGame();
    // Drops rolls 0 to 7 and keeps 8 to 11, which gives the eight missed rolls below.
    g.ledger.seen.erase(g.ledger.seen.begin(), g.ledger.seen.begin() + 8);
    g.ledger.ownSeeds.clear();  // a new run of the app: its seed is gone
    g.ledger.rejoined = true;
    Verdict v = Verify(g.ledger, g.reveal);
    ASSERT_EQ(v.kind, Verdict::Kind::Verified) << v.reason;
    EXPECT_EQ(v.missed, 8);
    // With no own seeds left the check is passed over and reported as not done; the game still
    // counts as verified.
    EXPECT_FALSE(v.ownSeedChecked);
    g.reveal.log[2].value = g.reveal.log[2].value % 6 + 1;  // a missed roll still meets the log
    EXPECT_EQ(Verify(g.ledger, g.reveal).failedRoll, 2);
}

}  // namespace
}  // namespace client::dice_proof
