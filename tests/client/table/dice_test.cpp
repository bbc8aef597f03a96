/*
 * Drives a seat's die through roll taps, power rolls, the rolling animation and a rejoin, on the
 * table scene built by the shared fixture. Seats 0 and 2 are taken, seat 0 is the user's and its
 * turn has begun, so a test can tap at once. What reaches the server is read from the trace, where
 * RC entries are roll requests and MUK entries are token moves. The die also moves gamePlaystep
 * on, and that step governs whether a later tap is accepted.
 */
#include <set>

#include "client/table/ludo_gs.h"
#include "table_fixture.h"

namespace client::testing {
namespace {

class Dice : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        SeatPlayers(0, {0, 2});
        StartTurn(0);
        // Emptied last, because the tests compare the whole trace and seating or starting the turn
        // must not add to it.
        table_services::ClearTrace();
    }
    LudoDice* own() const { return Panel(0)->dice(); }
};

TEST_F(Dice, TwoQuickTapsSendOneRoll) {
    gm()->diceCases->scale = {1, 1, 1};
    own()->RollDice("normal");
    // After the first tap the step is PlayerMovement while myTurn remains true, so myTurn alone
    // does not hold back the second tap.
    own()->RollDice("normal");
    EXPECT_EQ(table_services::Trace(), std::vector<std::string>{"RC normal"});
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PlayerMovement);
    EXPECT_EQ(gm()->diceCases->scale.x, 0);
    EXPECT_TRUE(own()->myTurn);
}

TEST_F(Dice, ARollNeedsMoreThanTheLast1Point5PercentOfTheTurn) {
    // Stopped so that the countdown cannot replace the runningSecond values set by hand.
    mc()->cancelTimer.Stop();
    // The limit itself is excluded: 0.015 sends nothing and 0.016 sends the roll. In a 30-second
    // turn 0.015 is 0.45 s.
    gs().runningSecond = 0.015f;
    own()->RollDice("normal");
    EXPECT_TRUE(table_services::Trace().empty());
    gs().runningSecond = 0.016f;
    own()->RollDice("normal");
    EXPECT_EQ(table_services::Trace(), std::vector<std::string>{"RC normal"});
}

TEST_F(Dice, AnotherSeatsTurnOrAnotherStepSendsNothing) {
    Panel(2)->dice()->RollDice("normal");
    own()->myTurn = false;
    own()->RollDice("normal");
    own()->myTurn = true;
    mc()->gamePlaystep = GamePlay::None;
    own()->RollDice("normal");
    EXPECT_TRUE(table_services::Trace().empty());
}

TEST_F(Dice, APowerWithNoneLeftOpensTheShopInsteadOfRolling) {
    // The counts go in as even, odd, high, low, so here odd and low are used up while two high
    // rolls remain.
    gm()->updateDicePowerCounter(1, 0, 2, 0);
    own()->RollDice("oddRoll");
    own()->RollDice("lowRoll");
    // An unknown roll type adds nothing to the trace, neither a roll nor a shop request.
    own()->RollDice("sideways");
    EXPECT_EQ(table_services::Trace(),
              (std::vector<std::string>{"INAPPPOWERLIST", "INAPPPOWERLIST"}));
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::RollDice);
    // The power buttons are named by their roll types and roll the local player's die.
    world_->FindNode("highRoll")->GetComponent<engine::Button>()->onClick("highRoll");
    EXPECT_EQ(table_services::Trace().back(), "RC highRoll");
}

TEST_F(Dice, APowerEmptyAnswerGivesTheRollBack) {
    gm()->updateDicePowerCounter(1, 1, 1, 1);
    own()->RollDice("evenRoll");
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PlayerMovement);
    LudoDice::Inst->resetDiceProperty();
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::RollDice);
    EXPECT_EQ(gm()->diceCases->scale.x, 1);
    own()->RollDice("normal");
    EXPECT_EQ(table_services::Trace(), (std::vector<std::string>{"RC evenRoll", "RC normal"}));
}

TEST_F(Dice, TheRollAnimationCyclesFramesThenShowsTheFaceInTheActiveColour) {
    EXPECT_EQ(LudoGS::Inst->dice_anim[7], "dice1");
    StartTurn(2);
    mc()->dicenumber = 4;
    mc()->ActivePlayer = 2;
    settings_->SetInt("SOUND", 1);
    Panel(2)->dice()->ReceiveRollDice(false);
    engine::Image* face = Panel(2)->diceImage();
    std::set<std::string> frames;
    for (int i = 0; i < 16; ++i) {
        frames.insert(face->sprite);
        Step();
    }
    EXPECT_GE(frames.size(), 6u);
    // A match at position 0 means the name starts with "dice"; "green_dice_4" would fail, so the
    // final face must not appear early.
    for (const auto& f : frames) EXPECT_EQ(f.rfind("dice", 0), 0u) << f;
    StepSeconds(0.1);
    EXPECT_EQ(face->sprite, "green_dice_4");
    EXPECT_EQ(Panel(2)->Dice->node()->rotation.z, 0);
    EXPECT_EQ(Sounds("DiceRoll"), 1);
    // Not the user's roll: no move is offered.
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::None);
    EXPECT_TRUE(table_services::Trace().empty());
}

TEST_F(Dice, TheUsersSixShowsTheSixthFaceAndOffersTheMove) {
    own()->RollDice("normal");
    RollResult(0, 6);
    EXPECT_EQ(Panel(0)->diceImage()->sprite, "blue_dice_6");
    // Four tokens on the first cell: the first one moves for the player.
    EXPECT_EQ(table_services::Trace().back(), "MUK 1 false");
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PassTurn);
}

TEST_F(Dice, AValueWithoutAFaceLeavesTheLastFrameAndOffersNoMove) {
    own()->RollDice("normal");
    // The coloured faces run from 1 to 6, although a plain rolling frame dice7 exists.
    RollResult(0, 7);
    EXPECT_EQ(Panel(0)->diceImage()->sprite.rfind("dice", 0), 0u);
    EXPECT_EQ(table_services::Trace(), std::vector<std::string>{"RC normal"});
}

TEST_F(Dice, ARejoinWithARollPendingHandsTheMoveOver) {
    mc()->dicenumber = 3;
    mc()->ActivePlayer = 0;
    // Value and active seat are set directly, with no tap before them. Drawing the face and
    // handing over the move together send a single entry.
    own()->SEtFinalDicecount();
    EXPECT_EQ(Panel(0)->diceImage()->sprite, "blue_dice_3");
    own()->setMovementPRopertyWhenREconnection();
    EXPECT_EQ(table_services::Trace(), std::vector<std::string>{"MUK 1 false"});
}

}  // namespace
}  // namespace client::testing
