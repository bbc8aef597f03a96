/*
 * Checks how an offline game is kept as JSON text and how results are tallied. A text is decoded
 * into a set-up, seats and turn, restored into a rules match and encoded again, which must give
 * the same values. Texts with one wrong value must be refused with a fixed reason. The last test
 * goes through the engine settings, which must be made current before the store is used.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "client/core/server_value.h"
#include "client/local/local_game_store.h"
#include "client/local/offline_results.h"
#include "engine/settings.h"

namespace client::local {
using client::Json;
namespace {

// A valid game for two on seats 0 and 2, without "powers" or "quick". The tests change copies of
// it, one value at a time for the refusals.
Json Good() {
    return Json::parse(R"({"version": 1, "mode": "vsComputer", "maxSeat": 2, "winScore": 200,
        "personTimer": false, "turn": 2, "sixes": 1, "lastDice": 6, "leaveOrder": [],
        "seats": [
          {"si": 0, "name": "Me", "person": true, "strength": "normal", "tokens": [7, 1, 1, 57],
           "captures": 1, "timeOutCount": 0, "left": false},
          {"si": 2, "name": "CPU", "person": false, "strength": "hard", "tokens": [1, 1, 1, 1],
           "captures": 0, "timeOutCount": 2, "left": false}]})");
}

TEST(StoredGame, RoundTripsThroughTheRulesState) {
    std::string error;
    auto game = DecodeGame(Good().dump(), error);
    ASSERT_TRUE(game) << error;
    rules::Match m(2, {0, 2});
    // The match is built with the same seats as the text, then takes over the stored tokens, turn,
    // die and leaving order.
    m.Restore(game->seats, rules::Turn{.seat = game->turnSeat, .sixes = game->sixes},
              game->lastDice, game->leaveOrder);
    // A game stored before dice powers were kept gives its person the start counts.
    Json expected = Good();
    expected["seats"][0]["powers"] = Json::array({2, 2, 2, 2});
    // The computer holds no dice powers.
    expected["seats"][1]["powers"] = Json::array({0, 0, 0, 0});
    EXPECT_EQ(nlohmann::json::parse(EncodeGame(game->setup, m, game->powers)), expected);
    EXPECT_EQ(game->setup.seats[1].strength, rules::Strength::Hard);
    // Position 1 is the start, so the token on 7 gives 6, the one on 57 gives 56 and the two on 1
    // nothing. The 20 and 10 come on top, 92 in all.
    EXPECT_EQ(m.scoreOf(*m.seat(0)), 6 + 56 + 20 + 10);
    // Counts that are stored win over the start counts.
    expected["seats"][0]["powers"] = Json::array({1, 0, 2, 5});
    auto again = DecodeGame(expected.dump(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->powers[0], (Powers{1, 0, 2, 5}));
    EXPECT_FALSE(again->setup.quick);
    // A quick game resumes as one.
    expected["quick"] = true;
    again = DecodeGame(expected.dump(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->setup.quick);
    EXPECT_EQ(nlohmann::json::parse(EncodeGame(again->setup, m, again->powers))["quick"], true);
}

TEST(StoredGame, TextsThatAreNoGameAreRefusedWithTheReason) {
    struct Case {
        const char* path;
        Json value;
        const char* error;
    };
    // Two cases also pin the order of the checks: with the second seat gone or renumbered, turn 2
    // is no longer valid either, but the seat's error is the one reported.
    const std::vector<Case> cases{
        {"/version", 2, "\"version\" is out of range"},
        {"/mode", "online", "unknown \"mode\""},
        {"/seats/0/tokens/1", 58, "a token position is out of range"},
        {"/seats/0/tokens", Json::array({1, 1, 1}), "a seat does not have four tokens"},
        {"/seats/1/strength", "expert", "a seat has no known strength"},
        {"/seats/1/si", 1, "seat 1 is not on this table"},
        {"/seats/1/left", true, "fewer than two players are left"},
        {"/turn", 1, "the turn is not an active seat's"},
        {"/sixes", 3, "\"sixes\" is out of range"},
        {"/lastDice", "6", "\"lastDice\" is missing or not a whole number"},
        {"/seats/0/powers", Json::array({1, 2}), "a seat's powers are not four counts"},
        {"/seats/0/powers", Json::array({1, 2, -1, 0}), "a power count is out of range"},
    };
    for (const Case& c : cases) {
        Json text = Good();
        // Writing through a JSON pointer adds a key that is absent, which is how "powers" gets
        // into the text.
        text[Json::json_pointer(c.path)] = c.value;
        std::string error;
        EXPECT_FALSE(DecodeGame(text.dump(), error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    std::string error;
    EXPECT_FALSE(DecodeGame("{not json", error));
}

TEST(StoredGame, ABadStoredTextIsDroppedAndResultsAddUp) {
    // The process id keeps test runs side by side out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("local-store-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        engine::Settings prefs((dir / "prefs.db").string());
        engine::Settings::SetCurrent(&prefs);
        prefs.SetString(kStoredGameKey, "{\"version\": 1}");
        // The text has a valid version and nothing else. Loading fails and also removes it, so no
        // stored game is offered afterwards.
        EXPECT_FALSE(LoadStoredGame());
        EXPECT_FALSE(HasStoredGame());
        EXPECT_EQ(OfflineSummary(), "No offline games yet");
        RecordVsComputer(rules::Strength::Hard, true);
        RecordVsComputer(rules::Strength::Hard, false);
        RecordPassAndPlay();
        EXPECT_EQ(OfflineSummary(), "vs Computer (Hard): won 1 of 2\nPass & Play: 1 played");
        // `prefs` ends with this block, so the current pointer is cleared first. The folder is
        // removed only after that.
        engine::Settings::SetCurrent(nullptr);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace client::local
