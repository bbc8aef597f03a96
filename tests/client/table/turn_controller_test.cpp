/*
 * Checks the turn rules of the match controller from the own seat, blue at seat 0, against green
 * at seat 2. Most tests start a turn, place blue tokens by path position, set the dice number and
 * step by hand, and call ActivePlayerMovement. The outcome shows either as a request in the
 * table_services trace or as enlarged tokens awaiting a tap. The trace is shared, so it is cleared
 * just before the action under test. The last tests cover turn reset, board snapshots and a
 * leaving player.
 */
#include "table_fixture.h"

namespace client::testing {
namespace {

// "B1" ... "B4": the own seat's tokens.
std::string BlueToken(size_t i) {
    // Takes a 0-based index, so 0 gives "B1".
    std::string name = "B";
    name += std::to_string(i + 1);
    return name;
}

class TurnController : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        SeatPlayers(0, {0, 2});
        mc()->setPositionOfPlayer();
        // Gives tokens time to glide to their places, so later position checks don't catch them
        // half-way.
        StepSeconds(0.6);
    }
    // Position 0 means off the path, 1 is the first cell and 57 the destination. Tokens beyond the
    // given list keep their place.
    void PlaceBlue(const std::vector<int>& positions) {
        for (size_t i = 0; i < positions.size(); ++i)
            Token(BlueToken(i))->SetPlayerPosition(positions[i]);
        mc()->setPositionOfPlayer();
    }
};

// One row of the table: blue's positions and a roll, with the expected result. An empty `sent`
// also covers the row where nothing can move, which is why `ringed` is separate.
struct MovableCase {
    std::vector<int> positions;
    int roll;
    std::vector<bool> movable;
    std::string sent;  // the move request sent for the player, or "" when the tokens are ringed
    bool ringed;
};

TEST_F(TurnController, MovableTokensAndTheForcedMoveOrTheRing) {
    // A token on the path may move if it doesn't pass 57: from 52 a 5 fits exactly, while a 6
    // would give 58. A token at 0 needs a 6. When all movable tokens stand on one position the
    // choice makes no difference, so the first is sent at once, as with 10 and 10. Movable tokens
    // on different positions, such as 14 and 20, are ringed and wait for a tap.
    const MovableCase cases[] = {
        {{1, 1, 1, 1}, 4, {true, true, true, true}, "MUK 1 false", false},
        {{0, 0, 0, 0}, 5, {false, false, false, false}, "", false},
        {{0, 0, 0, 0}, 6, {true, true, true, true}, "MUK 1 false", false},
        {{52, 1, 0, 0}, 5, {true, true, false, false}, "", true},
        {{52, 0, 0, 0}, 6, {false, true, true, true}, "MUK 2 false", false},
        {{10, 10, 0, 0}, 3, {true, true, false, false}, "MUK 1 false", false},
        {{57, 3, 0, 0}, 2, {false, true, false, false}, "MUK 2 false", false},
        {{14, 20, 0, 0}, 2, {true, true, false, false}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "positions " << c.positions[0] << "," << c.positions[1]
                                          << " roll " << c.roll);
        // A fresh turn per row clears the step and the movement type that the previous row left
        // behind.
        StartTurn(0);
        PlaceBlue(c.positions);
        table_services::ClearTrace();
        mc()->dicenumber = c.roll;
        // StartTurn leaves the own seat at RollDice, so the step is set by hand in place of
        // playing a roll.
        mc()->gamePlaystep = GamePlay::PlayerMovement;
        mc()->ActivePlayerMovement();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Token(BlueToken(i))->movement_able, c.movable[i]) << i;
        EXPECT_EQ(Home("blue")->movemnt_type, MovementType::Move);
        if (c.sent.empty()) {
            EXPECT_TRUE(table_services::Trace().empty());
            EXPECT_EQ(mc()->gamePlaystep, GamePlay::PlayerMovement);
        } else {
            EXPECT_EQ(table_services::Trace(), std::vector<std::string>{c.sent});
            // A forced move ends the player's part at once, just as a tap would.
            EXPECT_EQ(mc()->gamePlaystep, GamePlay::PassTurn);
        }
        for (int i = 0; i < 4; ++i) {
            LudoPlayer* t = Token(BlueToken(i));
            // A ringed token is drawn at 1.2, so 1.1 separates it from the normal size of 1.
            bool big = t->node()->scale.x > 1.1f;
            EXPECT_EQ(big, c.ringed && c.movable[i] && t->MovementStep >= 1) << i;
        }
        // Tokens of the other home never become movable.
        EXPECT_FALSE(Token("G1")->movement_able);
    }
}

TEST_F(TurnController, ASingleMovableTokenThatWentRoundIsRingedNotMoved) {
    StartTurn(0);
    PlaceBlue({20, 0, 0, 0});
    // Without this mark B1, as the only movable token, would be sent straight away, like the 57
    // and 3 row above.
    Token("B1")->roundCompleted = true;
    table_services::ClearTrace();
    mc()->dicenumber = 3;
    mc()->gamePlaystep = GamePlay::PlayerMovement;
    mc()->ActivePlayerMovement();
    EXPECT_TRUE(table_services::Trace().empty());
    EXPECT_FLOAT_EQ(Token("B1")->node()->scale.x, 1.2f);
}

TEST_F(TurnController, ATurnOf30SecondsEmptiesTheRingIn29AndRefusesLateTaps) {
    StartTurn(0, 30);
    // One second is taken off the length given, and the ring runs on the remaining 29.
    EXPECT_EQ(gs().TturnSeconds, 29);
    engine::Image* ring = Panel(0)->timerFill;
    EXPECT_TRUE(ring->enabled());
    EXPECT_GT(ring->fillAmount, 0.99f);
    PlaceBlue({10, 20, 0, 0});
    mc()->dicenumber = 2;
    mc()->gamePlaystep = GamePlay::PlayerMovement;
    mc()->ActivePlayerMovement();  // two tokens on different cells: ringed
    // About 0.4 s of 29 is left, a fraction near 0.013. runningSecond holds that fraction, not
    // seconds, and a tap this late is refused although the ring isn't empty yet.
    StepSeconds(28.6);
    EXPECT_GT(gs().runningSecond, 0.0f);
    EXPECT_LE(gs().runningSecond, 0.015f);
    table_services::ClearTrace();
    Token("B1")->ClickOnPlayer("");
    EXPECT_TRUE(table_services::Trace().empty());
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PlayerMovement);
    // This passes the 29 s mark, where the fraction must be exactly zero and the timer stopped.
    StepSeconds(0.5);
    EXPECT_EQ(gs().runningSecond, 0.0f);
    EXPECT_EQ(ring->fillAmount, 0.0f);
    EXPECT_FALSE(mc()->cancelTimer.IsRunning());
}

TEST_F(TurnController, ATapWithTimeLeftIsTakenOnce) {
    StartTurn(0, 30);
    PlaceBlue({10, 20, 0, 0});
    mc()->dicenumber = 2;
    mc()->gamePlaystep = GamePlay::PlayerMovement;
    mc()->ActivePlayerMovement();
    // Nearly 1 s of 29 is left, a fraction of about 0.034, which is still enough for a tap to
    // count.
    StepSeconds(28.0);
    table_services::ClearTrace();
    Token("B2")->ClickOnPlayer("");
    // The first tap has moved the step to PassTurn, so this one must add no second request.
    Token("B2")->ClickOnPlayer("");
    EXPECT_EQ(table_services::Trace(), std::vector<std::string>{"MUK 2 false"});
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PassTurn);
}

TEST_F(TurnController, ThirdSixRefusesTaps) {
    StartTurn(0);
    PlaceBlue({10, 20, 0, 0});
    // From 10 and 20 a six would fit, so it is this flag that makes the tap fail.
    gs().IsThirdSix = true;
    mc()->dicenumber = 6;
    mc()->gamePlaystep = GamePlay::PlayerMovement;
    mc()->ActivePlayerMovement();
    table_services::ClearTrace();
    Token("B1")->ClickOnPlayer("");
    EXPECT_TRUE(table_services::Trace().empty());
}

TEST_F(TurnController, ATurnLengthThatRunsOutAtTheDecreaseShowsAnEmptyRing) {
    StartTurn(0, 1);
    // 1 - 1 leaves a length of 0, so there is no span to take a fraction of; the ring must read
    // empty and no timer may run.
    EXPECT_EQ(gs().TturnSeconds, 0);
    EXPECT_EQ(gs().runningSecond, 0.0f);
    EXPECT_EQ(Panel(0)->timerFill->fillAmount, 0.0f);
    EXPECT_FALSE(mc()->cancelTimer.IsRunning());
}

TEST_F(TurnController, TurnResetClearsTheTurnAndShowsOnlyTheActiveDie) {
    StartTurn(2);
    EXPECT_TRUE(Panel(2)->diceImage()->enabled());
    // The active seat changes before the reset, which shows that the visible die follows
    // ActivePlayer and not the seat whose turn was running.
    mc()->ActivePlayer = 0;
    mc()->movement_property = MovementProperty::Kill;
    Home("blue")->movemnt_type = MovementType::Move;
    // Pushes the die away from its resting x of 6, so the check below proves that the reset puts
    // it back.
    Panel(0)->Dice->node()->position.x = 40;
    mc()->RESET_turn();
    EXPECT_EQ(gs().runningSecond, 0.0f);
    EXPECT_FALSE(mc()->cancelTimer.IsRunning());
    EXPECT_TRUE(Panel(0)->diceImage()->enabled());
    EXPECT_FALSE(Panel(2)->diceImage()->enabled());
    EXPECT_FALSE(Panel(0)->Dice->interactable);
    EXPECT_FLOAT_EQ(Panel(0)->Dice->node()->position.x, 6);
    EXPECT_FALSE(Panel(2)->timerFill->enabled());
    EXPECT_EQ(mc()->movement_property, MovementProperty::Simple);
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::None);
    EXPECT_EQ(Home("blue")->movemnt_type, MovementType::None);
}

TEST_F(TurnController, SnapshotsPlaceTokensAndTheCorrectionOnlyTouchesChangedOnes) {
    // Each entry is a seat followed by the positions of its four tokens in order, so B1 is at 5
    // and B4 at 20.
    std::vector<TokenSteps> players = {{0, {5, 1, 1, 20}}, {2, {1, 14, 1, 1}}};
    mc()->SetBoardDataWhenTimeStart(players);
    EXPECT_EQ(Token("B1")->MovementStep, 5);
    EXPECT_EQ(Token("B4")->MovementStep, 20);
    EXPECT_EQ(Token("G2")->MovementStep, 14);
    // Path positions are 1-based and way_Point is 0-based, so position 5 is index 4.
    auto b1 = Home("blue")->way_Point[4];
    EXPECT_EQ(Token("B1")->node()->position, b1->BoardPosition());
    EXPECT_EQ(b1->PlayerAdd, std::vector<LudoPlayer*>{Token("B1")});
    // Green 14 is track cell 39, the same cell as blue's 40: both listed there.
    EXPECT_EQ(Home("green")->way_Point[13], Home("blue")->way_Point[39]);

    // Puts B4 where no cell would place it. Its position stays 20 in the correction, so any
    // attempt to place it again would show, while B1 goes from 5 to 6.
    Token("B4")->node()->position = {100, 100, 0};
    players[0].steps = {6, 1, 1, 20};
    mc()->resetBoardTokenCurrentPosition(players);
    EXPECT_EQ(Token("B1")->MovementStep, 6);
    EXPECT_EQ(Token("B4")->node()->position, engine::Vec3(100, 100, 0));  // unchanged: left alone
    EXPECT_TRUE(mc()->checkPlayerInListOrNot(players));
    // Seat 3 has no entry in the list, so the own player counts as absent.
    gs().userinfo.Player_Seat = 3;
    EXPECT_FALSE(mc()->checkPlayerInListOrNot(players));
}

TEST_F(TurnController, ALeavingPlayerLosesTokensAndScoreAndTheOthersReArrange) {
    // Blue 44 and green 18 are both track cell 43.
    Token("B1")->SetPlayerPosition(44);
    Token("G3")->SetPlayerPosition(18);
    auto* shared = Home("blue")->way_Point[43];
    ASSERT_EQ(shared, Home("green")->way_Point[17]);
    mc()->setPositionOfPlayer();
    StepSeconds(0.6);
    // Two tokens on one cell are spread around its centre, so B1 must stand off it until green
    // leaves.
    EXPECT_NE(Token("B1")->node()->position, shared->BoardPosition());
    mc()->updateScore(2, "37");
    EXPECT_EQ(Home("green")->score->text, "37");

    mc()->RemovePlayerWhenDisconnect(2);
    Step();
    EXPECT_EQ(Home("green")->score->text, "00");
    EXPECT_EQ(Home("green")->PlayerProfile->scale.x, 0);
    EXPECT_FALSE(Home("green")->status);
    EXPECT_TRUE(Home("green")->All_player.empty());
    EXPECT_EQ(Token("G1"), nullptr);
    // Eight tokens were seated and green's four are gone, leaving blue's.
    EXPECT_EQ(gm()->ALLKUKARIS.size(), 4u);
    // B1 needs time to move back to the centre now that it is alone on the cell.
    StepSeconds(0.6);
    EXPECT_EQ(shared->PlayerAdd, std::vector<LudoPlayer*>{Token("B1")});
    EXPECT_EQ(Token("B1")->node()->position, shared->BoardPosition());
    // Unknown seats do nothing.
    mc()->RemovePlayerWhenDisconnect(7);
    // Lookups for an unknown colour, or a token number beyond the four, give null, so callers have
    // to check the result.
    EXPECT_EQ(mc()->ReceivePASSPlayer("purple"), nullptr);
    EXPECT_EQ(mc()->ReceivePASSHomePlayer(Home("blue"), 9), nullptr);
}

}  // namespace
}  // namespace client::testing
