#include <gtest/gtest.h>

#include <random>
#include <set>

#include <algorithm>

#include "rules/computer_player.h"
#include "rules/self_play.h"

namespace {

using rules::Piece;
using rules::Strength;

int Hard(const std::vector<Piece>& pieces, int roll) {
    std::mt19937 rng(7);
    return rules::ChooseToken(pieces, 0, roll, Strength::Hard, rng);
}

TEST(ComputerPlayer, EasyPicksOnlyLegalTokensAndAllOfThem) {
    const std::vector<Piece> pieces{{0, {55, 10, 57, 20}}, {2, {1, 1, 1, 1}}};
    std::mt19937 rng(3);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(rules::ChooseToken(pieces, 0, 4, Strength::Easy, rng));
    EXPECT_EQ(seen, (std::set<int>{1, 3}));
    for (Strength s : {Strength::Easy, Strength::Normal, Strength::Hard})
        EXPECT_EQ(rules::ChooseToken(std::vector<Piece>{{0, {57, 57, 56, 55}}}, 0, 6, s, rng), -1);
}

// Seat 0's track cell c is its position c + 1; seat 2 stands at position p on cell (p + 25) % 52.
TEST(ComputerPlayer, HardWeighsCapturesSafetyAndThreats) {
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        int roll;
        int want;
    };
    const std::vector<Case> cases{
        // Token 1 captures seat 2's token on cell 30 (seat 2 position 5); token 0 only advances.
        {"takes a capture", {{0, {40, 28, 1, 1}}, {2, {5, 1, 1, 1}}}, 3, 1},
        // Token 1 stands two cells ahead of an opponent; a 4 brings it onto the star at cell 34.
        {"runs from a threat onto a star", {{0, {45, 31, 1, 1}}, {2, {4, 1, 1, 1}}}, 4, 1},
        // Moving token 0 by 2 would land it just ahead of the opponent (cell 12 vs 10); token 1
        // at 30 is far from anyone.
        {"does not step in front of an opponent",
         {{0, {11, 30, 57, 57}}, {1, {1, 1, 1, 1}}, {2, {37, 1, 1, 1}}},
         2,
         1},
        // A token in the home column is safe: bring the exposed one home instead.
        {"brings a token home with an exact roll", {{0, {54, 20, 1, 1}}, {2, {19, 1, 1, 1}}}, 3, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Hard(c.pieces, c.roll), c.want) << c.name;
}

TEST(ComputerPlayer, StrengthNames) {
    Strength s = Strength::Easy;
    EXPECT_TRUE(rules::StrengthFromName("hard", s));
    EXPECT_EQ(s, Strength::Hard);
    EXPECT_FALSE(rules::StrengthFromName("Hard", s));
    EXPECT_EQ(rules::StrengthName(Strength::Normal), "normal");
}

}  // namespace

namespace {

TEST(SelfPlay, GamesAtEachStrengthEndWithAWinnerWhoReachedTheGoal) {
    for (Strength s : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        std::mt19937 rng(11);
        rules::Match m(4, {0, 1, 2, 3});
        const auto r = rules::PlayOut(m, {s, s, s, s}, rng);
        ASSERT_TRUE(r.finished) << rules::StrengthName(s);
        ASSERT_EQ(m.ranking().size(), 4u);
        const rules::Seat& winner = *m.seat(r.winner);
        const bool allHome = std::all_of(winner.tokens.begin(), winner.tokens.end(),
                                         [](int p) { return p == rules::kHomePos; });
        EXPECT_TRUE(m.scoreOf(winner) >= 200 || allHome) << rules::StrengthName(s);
        for (const rules::Seat* seat : m.activeSeats())
            for (int pos : seat->tokens) EXPECT_TRUE(pos >= 1 && pos <= rules::kHomePos);
    }
}

// A regression guard on the look-ahead: over a fixed set of seeded games hard must keep its
// clear lead over normal (about 65% over many games).
TEST(SelfPlay, HardBeatsNormal) {
    std::mt19937 rng(5);
    int wins = 0;
    const int games = 200;
    for (int g = 0; g < games; ++g) {
        const int hardSeat = g % 2 == 0 ? 0 : 2;
        std::array<Strength, 4> strengths{Strength::Normal, Strength::Normal, Strength::Normal,
                                          Strength::Normal};
        strengths[hardSeat] = Strength::Hard;
        rules::Match m(2, {0, 2});
        wins += rules::PlayOut(m, strengths, rng).winner == hardSeat;
    }
    EXPECT_GT(wins, games * 55 / 100);
}

}  // namespace
