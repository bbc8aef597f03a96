// The win score comes from the table: what it announces, and a game played to it ends there.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "rules/match.h"

namespace {

TEST(WinScore, TheTablesAnnouncedScoreIsReadOrTheFallbackTaken) {
    struct Case {
        std::string announced;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{"100", 100},
                                           {"200", 200},
                                           {"", 200},
                                           {"0", 200},
                                           {"-100", 200},
                                           {"100 points", 200},
                                           {"1e2", 200},
                                           {"99999999999", 200}})
        EXPECT_EQ(rules::WinScoreOfTable(c.announced, rules::kWinScore), c.expected)
            << '"' << c.announced << '"';
}

// Seat 0 moves one token a six at a time (every six earns another turn): at a quick table the
// game is won as soon as 100 points are reached, where a normal table plays on.
TEST(WinScore, AQuickTableEndsAtItsScoreAndANormalOnePlaysOn) {
    for (int winScore : {rules::kQuickWinScore, rules::kWinScore}) {
        SCOPED_TRACE(winScore);
        rules::Match match(2, {0, 2}, rules::MatchSettings{.winScore = winScore});
        rules::MatchEvents events;
        match.Begin(events);
        int token = 0;
        for (int guard = 0; guard < 400 && match.status() == rules::Status::Running; ++guard) {
            const rules::Turn& turn = *match.turn();
            if (turn.seat != 0) {
                ASSERT_FALSE(match.Roll(turn.seat, 1, events));
                if (match.turn()->stage == rules::Stage::Move) {
                    ASSERT_FALSE(match.Move(turn.seat, 0, events));
                }
                match.Continue(events);
                continue;
            }
            const rules::Seat& me = *match.seat(0);
            while (token < 4 && me.tokens[token] == rules::kHomePos) ++token;
            // A roll that fits the token: six, or the exact rest into the destination.
            const int dice = std::min(6, rules::kHomePos - me.tokens[token]);
            ASSERT_FALSE(match.Roll(0, dice, events));
            if (match.turn()->stage == rules::Stage::Move) {
                ASSERT_FALSE(match.Move(0, token, events));
            }
            match.Continue(events);
        }
        ASSERT_EQ(match.status(), rules::Status::Finished);
        const int score = match.scoreOf(*match.seat(0));
        EXPECT_GE(score, winScore);
        // Finished at the first roll past the score, not later.
        EXPECT_LT(score, winScore + 6 + 10 + 20);
        EXPECT_EQ(match.ranking().front(), 0);
    }
}

}  // namespace
