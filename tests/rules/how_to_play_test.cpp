// The rules the players read say what the rules library plays: each sentence of "How to play" is
// held against the library's own answer.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "rules/board.h"
#include "rules/how_to_play.h"
#include "rules/match.h"

namespace rules {
namespace {

bool Says(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// The seat that has the turn after seat 0's move with `dice` from `tokens`, the others at start.
int NextTurnAfter(const Tokens& tokens, int dice, int token = 0) {
    Match m(2, {0, 2});
    MatchEvents out;
    m.Begin(out);
    m.seat(0)->tokens = tokens;
    out.clear();
    EXPECT_FALSE(m.Roll(0, dice, out));
    EXPECT_FALSE(m.Move(0, token, out));
    out.clear();
    m.Continue(out);
    return m.turn() ? m.turn()->seat : -1;
}

TEST(HowToPlay, EverySentenceIsWhatTheRulesPlay) {
    const MatchSettings settings{.winScore = 150, .captureBonus = 25, .homeBonus = 7};
    const std::string text = HowToPlay(settings);

    // Where the tokens start, and what moves them.
    ASSERT_TRUE(Says(text, "All four start on the board"));
    EXPECT_FALSE(Says(text, "six brings a token out"));
    for (int p : Piece{}.tokens) EXPECT_EQ(p, kStartPos);
    for (int roll = 1; roll <= 6; ++roll) EXPECT_TRUE(IsMovable(kStartPos, roll)) << roll;

    // Another roll after a six, not after a five.
    ASSERT_TRUE(Says(text, "A six, a capture or a token reaching home gives another roll"));
    EXPECT_EQ(NextTurnAfter({1, 1, 1, 1}, 6), 0);
    EXPECT_EQ(NextTurnAfter({1, 1, 1, 1}, 5), 2);
    EXPECT_EQ(NextTurnAfter({54, 1, 1, 1}, 3), 0);  // into home

    // Captures: a lone rival off the stars goes back; a star or a pair is safe.
    ASSERT_TRUE(Says(text, "send it back to its start, except on a star"));
    ASSERT_TRUE(Says(text, "Two tokens on a cell are safe"));
    const std::array<Piece, 2> lone{Piece{0, {3, 1, 1, 1}}, Piece{2, {30, 1, 1, 1}}};
    // Seat 2's position 30 is track cell 3 (26 + 29 = 55 mod 52), seat 0's position 4.
    EXPECT_TRUE(FindCapture(lone, 0, 0, 1).has_value());
    const std::array<Piece, 2> pair{Piece{0, {3, 1, 1, 1}}, Piece{2, {30, 30, 1, 1}}};
    EXPECT_FALSE(FindCapture(pair, 0, 0, 1).has_value());
    const std::array<Piece, 2> star{Piece{0, {3, 1, 1, 1}}, Piece{2, {35, 1, 1, 1}}};
    EXPECT_TRUE(IsStarCell(TrackCell(0, 9)));
    EXPECT_EQ(TrackCell(2, 35), TrackCell(0, 9));
    EXPECT_FALSE(FindCapture(star, 0, 0, 6).has_value());

    // Home with the exact roll only.
    ASSERT_TRUE(Says(text, "home with the exact roll"));
    EXPECT_TRUE(IsMovable(kHomePos - 3, 3));
    EXPECT_FALSE(IsMovable(kHomePos - 3, 4));

    // The points and the end, with the settings' numbers.
    ASSERT_TRUE(Says(text, "A point a step, 25 a capture, 7 a token home"));
    ASSERT_TRUE(Says(text, "the first to 150 points (or all four home) wins"));
    Match m(2, {0, 2}, settings);
    m.seat(0)->tokens = {11, 1, 1, kHomePos};
    m.seat(0)->captures = 2;
    EXPECT_EQ(m.scoreOf(*m.seat(0)), 10 + 56 + 2 * 25 + 7);
    EXPECT_TRUE(Says(HowToPlay(), "the first to 200 points"));
    EXPECT_TRUE(Says(HowToPlay(), "A quick game ends at 100 points."));
    EXPECT_FALSE(Says(HowToPlay(MatchSettings{.winScore = kQuickWinScore}), "A quick game"));
}

}  // namespace
}  // namespace rules
