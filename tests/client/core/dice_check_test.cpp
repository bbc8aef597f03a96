// The dice check: the derivation against the vectors every checker reads, and the verdict on each
// game record of the shared fixture (honest, tampered in each way a server might, dropped and
// rejoined, dice-less, unreadable), which the outside checker must give too.

#include <gtest/gtest.h>

#include <fstream>

#include "client/core/dice_check.h"
#include "client/core/dice_crypto.h"

namespace client {
namespace {

namespace dc = dice_crypto;

Json Load(const char* path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// Fails the test on bad hex but still returns, because a function with a result cannot use ASSERT.
// The caller then goes on with empty bytes.
std::vector<uint8_t> Bytes(const std::string& hex) {
    auto b = dc::FromHex(hex);
    EXPECT_TRUE(b) << hex;
    return b.value_or(std::vector<uint8_t>{});
}

// Needs four entries, one for each seat, in seat order.
dc::Seeds SeedsOf(const Json& list) {
    std::array<std::string, 4> hex;
    for (size_t i = 0; i < 4; ++i) hex[i] = list[i].get<std::string>();
    auto seeds = dc::SeedsFromHex(hex);
    EXPECT_TRUE(seeds);
    return seeds.value_or(dc::Seeds{});
}

// Checks the steps of a roll one by one: the message bytes, their HMAC, then the value. The first
// mismatch therefore shows which step differs.
TEST(DiceDerivation, ReproducesTheSharedVectors) {
    const Json v = Load(LUDO_DICE_VECTORS);
    const auto secret = Bytes(v["secret"]);
    const std::string table = v["tableId"];
    const auto seeds = SeedsOf(v["seeds"]);
    EXPECT_EQ(dc::Sha256Hex(secret), v["commitment"]);
    const Json& m = v["message"];
    const auto msg = dc::RollMessage(table, seeds, m["n"], m["block"]);
    EXPECT_EQ(dc::ToHex(msg), m["bytes"]);
    EXPECT_EQ(dc::ToHex(dc::HmacSha256(secret, msg)), m["hmac"]);
    int skipped = 0;
    for (const Json& r : v["rolls"]) {
        EXPECT_EQ(dc::DeriveRoll(secret, table, seeds, r["n"], r["rollType"]),
                  r["diceValue"].get<int>())
            << "roll " << r["n"] << " " << r["rollType"];
        // Adds 1 for a roll that carries a note. The minimum below fails if the vector file loses
        // these rare cases.
        skipped += r.contains("note");
    }
    EXPECT_GE(skipped, 2) << "the vectors cover skipped bytes for six and three faces";
    // No value is expected for a sixRoll numbered 0, although the dice-less sequence below starts
    // at 0 with normal rolls.
    EXPECT_EQ(dc::DeriveRoll(secret, table, seeds, 0, "sixRoll"), std::nullopt);
    for (const Json& b : v["botSeeds"])
        EXPECT_EQ(dc::BotSeedHex(secret, table, b["si"]), b["seed"]);
    for (const Json& c : v["seedCommitments"])
        EXPECT_EQ(dc::Sha256Hex(Bytes(c["seed"])), c["hash"]);
    // Unlike a bot's seed, a withheld one is derived without the secret, from the table id and the
    // seeds in the revealed list.
    for (const Json& w : v["withheldSeeds"])
        EXPECT_EQ(dc::WithheldSeedHex(table, w["si"], SeedsOf(w["revealed"])), w["seed"]);
    const Json& dl = v["diceLess"];
    for (size_t i = 0; i < dl["sequence"].size(); ++i)
        EXPECT_EQ(dc::DeriveRoll(secret, table, SeedsOf(dl["seeds"]), uint32_t(i), "normal"),
                  dl["sequence"][i].get<int>())
            << "value " << i;
}

TEST(DiceCheck, GivesTheMarkOfEachSharedRecord) {
    const Json f = Load(LUDO_DICE_RECORDS);
    // Without a minimum, an empty or shortened fixture would pass with nothing checked.
    ASSERT_GE(f["cases"].size(), 30u);
    for (const Json& c : f["cases"]) {
        const DiceVerdict v = CheckRecordText(c["text"].get<std::string>());
        EXPECT_EQ(MarkText(v), c["mark"].get<std::string>()) << c["name"];
    }
}

TEST(DiceCheck, TheVerdictCarriesTheRollPanelsFiguresAndTheExitStatus) {
    const Json f = Load(LUDO_DICE_RECORDS);
    // Looks a record up by its name. An unknown name fails the test, so renaming a case in the
    // fixture cannot quietly drop a check.
    auto verdictOf = [&](const std::string& name) {
        for (const Json& c : f["cases"])
            if (c["name"] == name) return CheckRecordText(c["text"].get<std::string>());
        ADD_FAILURE() << name;
        return DiceVerdict{};
    };
    const DiceVerdict honest = verdictOf("an honest game");
    EXPECT_EQ(honest.rollsBySeat[0].size(), 4u);
    EXPECT_EQ(honest.rollsBySeat[2].size(), 4u);
    // The face counts of seat 2 must add up to its four rolls, so no roll is left out or counted
    // twice.
    int counted = 0;
    for (int face : honest.faceCounts[2]) counted += face;
    EXPECT_EQ(counted, 4);
    EXPECT_EQ(VerdictExitStatus(honest), 0);
    const DiceVerdict away = verdictOf("a drop and a rejoin");
    EXPECT_EQ(away.kind, DiceVerdict::Kind::Checked);
    EXPECT_EQ(VerdictExitStatus(away), 0);
    // The exit status separates the outcomes: 0 for a record that checks out, 1 for a changed
    // value, 2 when no commitment was sent, 3 when there is no result.
    EXPECT_EQ(VerdictExitStatus(verdictOf("a value changed")), 1);
    EXPECT_EQ(VerdictExitStatus(verdictOf("no commitment sent")), 2);
    EXPECT_EQ(VerdictExitStatus(verdictOf("no result")), 3);
    EXPECT_EQ(verdictOf("another seat that did not reveal gets a derived seed").withheld,
              std::vector<int32_t>{2});
}

}  // namespace
}  // namespace client
