#include <set>

#include "rules/pace.h"
#include "table_fixture.h"

namespace client::testing {
namespace {

using engine::Vec3;

class TokenAnimation : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        settings_->SetInt("SOUND", 1);
        SeatPlayers(0, {0, 2});
        mc()->setPositionOfPlayer();
        // 0.6 s is 36 frames, which lets the first arrangement of the tokens settle before a test
        // measures anything.
        StepSeconds(0.6);
    }
    // Path positions of blue cells that show a footprint now.
    std::set<int> FootprintsNow() const {
        std::set<int> out;
        auto& path = const_cast<TokenAnimation*>(this)->Home("blue")->way_Point;
        // Index i is position i + 1, so a footprint on way_Point[4] is reported as 5. Children
        // already marked destroyed are passed over.
        for (size_t i = 0; i < path.size(); ++i)
            for (const auto& ch : path[i]->node()->children())
                if (ch->name() == "FootPrint" && !ch->IsDestroyed()) out.insert(int(i) + 1);
        return out;
    }
};

TEST_F(TokenAnimation, FourHopsLeaveFourFootprintsAndEndOnPositionFive) {
    MoveEvent(0, 0, 4);
    EXPECT_TRUE(gs().isMUKAnimation);
    std::set<int> seen;
    // The cap of 600 frames is ten seconds of play, so a flag that never drops fails the test
    // instead of hanging it.
    for (int i = 0; i < 600 && gs().isMUKAnimation; ++i) {
        Step();
        // Collected on every frame because a footprint is short-lived: a single look at the end
        // could miss the early ones.
        auto now = FootprintsNow();
        seen.insert(now.begin(), now.end());
    }
    LudoPlayer* b1 = Token("B1");
    EXPECT_FALSE(gs().isMUKAnimation);
    EXPECT_EQ(b1->MovementStep, 5);
    // From position 1, four hops touch 2, 3, 4 and 5. The cell the token leaves gets no footprint.
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    int moves = Sounds("MoveToken");
    EXPECT_GE(moves, 1);
    EXPECT_LE(moves, 4);
    EXPECT_EQ(Sounds("TokenSafe"), 0);
    LudoBoxProperty* end = Home("blue")->way_Point[4];
    EXPECT_EQ(end->PlayerAdd, std::vector<LudoPlayer*>{b1});
    EXPECT_EQ(b1->node()->position, end->BoardPosition());
    EXPECT_FLOAT_EQ(b1->node()->scale.x, 1);  // alone on its cell
    // Footprints are gone 0.4 s after they were made.
    StepSeconds(0.5);
    EXPECT_TRUE(FootprintsNow().empty());
}

// The game's pace times the animations whatever the frame rate: a move of n hops takes n hops
// of the pace (a frame more each at most), a walk back a cell's time per cell; so the wait of
// the local host and the server after a move never comes before its animation ends.
TEST_F(TokenAnimation, TheAnimationsKeepTheGamesPaceAtAnyFrameRate) {
    for (double fps : {60.0, 30.0, 20.0}) {
        const double dt = 1 / fps;
        for (int hops : {1, 6}) {
            LudoPlayer* b1 = Token("B1");
            b1->SetPlayerPosition(10);
            mc()->setPositionOfPlayer();
            Step();
            MoveEvent(0, 0, hops);
            int frames = 0;
            while (gs().isMUKAnimation && frames < 2000) {
                Step(1, dt);
                ++frames;
            }
            const double took = frames * dt;
            EXPECT_GE(took, hops * rules::pace::kHop - 1e-9) << fps << " fps, " << hops;
            EXPECT_LE(took, hops * (rules::pace::kHop + dt) + dt) << fps << " fps, " << hops;
            EXPECT_LT(took, rules::pace::MoveWait(hops, 0, false)) << fps << " fps, " << hops;
            EXPECT_EQ(b1->MovementStep, 10 + hops);
        }
        LudoPlayer* b2 = Token("B2");
        b2->SetPlayerPosition(30);
        mc()->setPositionOfPlayer();
        Step();
        b2->StarGoAnim();
        int frames = 0;
        while (b2->IsWalkingBack() && frames < 2000) {
            Step(1, dt);
            ++frames;
        }
        const double walk = frames * dt;
        EXPECT_NEAR(walk, 29 * rules::pace::kWalkBackCell, 2 * dt) << fps << " fps";
        EXPECT_LT(walk, rules::pace::MoveWait(0, 30, false) - rules::pace::kMoveSettle);
        EXPECT_EQ(b2->MovementStep, 1);
    }
}

TEST_F(TokenAnimation, LandingOnAStarPlaysTheSafeSoundOnce) {
    MoveEvent(0, 1, 8);
    StepUntilStill();
    EXPECT_EQ(Token("B2")->MovementStep, 9);
    EXPECT_EQ(Home("blue")->way_Point[8]->box_type, BoxType::Star);
    EXPECT_EQ(Sounds("TokenSafe"), 1);
}

TEST_F(TokenAnimation, ReachingTheDestinationBurstsAndEndsEvenWithHopsLeft) {
    // The destination is position 57, so B1 needs exactly its four hops, while B2 is three short
    // and is later asked for six.
    Token("B1")->SetPlayerPosition(53);
    Token("B2")->SetPlayerPosition(54);
    mc()->setPositionOfPlayer();
    Step();
    MoveEvent(0, 0, 4);
    StepUntilStill();
    EXPECT_EQ(Token("B1")->MovementStep, 57);
    EXPECT_EQ(Sounds("ReachHome"), 1);
    auto* blast = LudoBoardController::Inst->DestinationBlast;
    EXPECT_EQ(blast->current(), "BLAST");
    EXPECT_EQ(Cell("BlueDestination")->PlayerAdd, std::vector<LudoPlayer*>{Token("B1")});
    // Six hops asked, three to go: the move stops on the destination.
    MoveEvent(0, 1, 6);
    StepUntilStill();
    EXPECT_EQ(Token("B2")->MovementStep, 57);
    EXPECT_EQ(Sounds("ReachHome"), 2);
    EXPECT_FALSE(gs().isMUKAnimation);
}

TEST_F(TokenAnimation, ACapturedTokenWalksBackThroughEveryCellToItsFirst) {
    LudoPlayer* b1 = Token("B1");
    b1->SetPlayerPosition(10);
    mc()->setPositionOfPlayer();
    StepSeconds(0.6);
    auto& path = Home("blue")->way_Point;
    const engine::Vec3 start = b1->node()->position;
    b1->StarGoAnim();
    Step();
    // Straight back: it first heads for the cell of position 9, never a cell ahead.
    EXPECT_LT(Vec3::Distance(b1->node()->position, path[8]->BoardPosition()),
              Vec3::Distance(start, path[8]->BoardPosition()));
    EXPECT_GT(Vec3::Distance(b1->node()->position, path[10]->BoardPosition()),
              Vec3::Distance(start, path[10]->BoardPosition()));
    std::vector<int> steps{b1->MovementStep};
    for (int i = 0; i < 300; ++i) {
        Step();
        if (steps.back() != b1->MovementStep) steps.push_back(b1->MovementStep);
    }
    // Through the cells of 9, 8, ..., 2, then standing on 1.
    EXPECT_EQ(steps, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // Back with the three others on the first cell, in the four-token square.
    EXPECT_EQ(path[0]->PlayerAdd.size(), 4u);
    EXPECT_NEAR(Vec3::Distance(b1->node()->position, path[0]->BoardPosition()), 0.8f * 1.41421f,
                1e-3);
    EXPECT_EQ(b1->MovementStep, 1);
    EXPECT_EQ(Sounds("TokenKill"), 1);
    EXPECT_EQ(std::count(path[0]->PlayerAdd.begin(), path[0]->PlayerAdd.end(), b1), 1);
}

TEST_F(TokenAnimation, AMoveDuringAReplayChangesNothing) {
    // With this flag up the move event must leave position, step and busy flag as they were.
    gs().isMUKReceive = true;
    Vec3 before = Token("B1")->node()->position;
    MoveEvent(0, 0, 4);
    StepSeconds(1);
    EXPECT_EQ(Token("B1")->MovementStep, 1);
    EXPECT_LT(Vec3::Distance(Token("B1")->node()->position, before), 1e-4f);
    EXPECT_FALSE(gs().isMUKAnimation);
}

TEST_F(TokenAnimation, ATokenOffThePathMakesOneHopOnly) {
    // Position 0 is off the path. The roll of 6 only brings the token out to position 1; the other
    // five hops are not made.
    Token("B2")->SetPlayerPosition(0);
    MoveEvent(0, 1, 6);
    StepUntilStill();
    EXPECT_EQ(Token("B2")->MovementStep, 1);
    EXPECT_FALSE(Token("B2")->roundCompleted);
}

TEST_F(TokenAnimation, ACaptureWaitsForTheMoveToEnd) {
    // Green 1 is track 26 (a star); green 5 is track 30, blue's position 31.
    Token("G1")->SetPlayerPosition(5);
    // 28 + 3 = 31, the cell where green's token stands. The capture is sent before any frame of
    // the move has run, so it has to be held back.
    Token("B1")->SetPlayerPosition(28);
    mc()->setPositionOfPlayer();
    StepSeconds(0.6);
    MoveEvent(0, 0, 3);
    KillEvent(2, 0);
    Step(5);
    EXPECT_EQ(Token("G1")->MovementStep, 5);  // still standing while the mover travels
    StepUntilStill();
    EXPECT_FALSE(mc()->KillingToken);
    StepSeconds(1);
    EXPECT_EQ(Token("B1")->MovementStep, 31);
    EXPECT_EQ(Token("G1")->MovementStep, 1);
    EXPECT_EQ(Sounds("TokenKill"), 1);
    EXPECT_EQ(Home("blue")->way_Point[30]->PlayerAdd, std::vector<LudoPlayer*>{Token("B1")});
}

}  // namespace
}  // namespace client::testing
