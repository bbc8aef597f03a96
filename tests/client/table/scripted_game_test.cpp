// A whole game driven through the operations the server's events call: turn starts, rolls,
// moves, a capture, a token reaching home, a leaving player and the result.

#include "client/net/messages/decode.h"
#include "table_fixture.h"

namespace client::testing {
namespace {

class ScriptedGame : public TableTest {
  protected:
    // The user's turn: roll tap, the server's roll, and whatever the table does with it.
    void OwnRoll(int value) {
        StartTurn(0);
        table_services::ClearTrace();
        Panel(0)->dice()->RollDice("normal");
        ASSERT_EQ(table_services::Trace().front(), "RC normal");
        RollResult(0, value);
    }
    void OtherRoll(int seat, int value) {
        StartTurn(seat);
        RollResult(seat, value);
    }
    void Move(int seat, int kukari, int dice) {
        MoveEvent(seat, kukari, dice);
        StepUntilStill();
        StepSeconds(0.6);
    }
};

TEST_F(ScriptedGame, FromTheFirstRollToTheResult) {
    settings_->SetInt("SOUND", 1);
    gs().userinfo.ID = "me";
    gs().gameType = GS::GameType::ONLINE;
    SeatPlayers(0, {0, 1, 2, 3});
    EXPECT_EQ(gm()->ALLKUKARIS.size(), 16u);
    gm()->setBootAnimation();
    StepSeconds(5);

    // A six: all four on the first cell, so the first token goes by itself.
    OwnRoll(6);
    EXPECT_EQ(table_services::Trace().back(), "MUK 1 false");
    Move(0, 0, 6);
    EXPECT_EQ(Token("B1")->MovementStep, 7);

    // Red moves its first token to its position 6 (track cell 18).
    OtherRoll(1, 5);
    Move(1, 0, 5);
    EXPECT_EQ(Token("R1")->MovementStep, 6);
    EXPECT_EQ(Panel(1)->diceImage()->sprite, "red_dice_5");

    // Two choices for the user: B1 to 13 or a token off the first cell; both are ringed.
    OwnRoll(6);
    EXPECT_EQ(table_services::Trace(), std::vector<std::string>{"RC normal"});
    EXPECT_FLOAT_EQ(Token("B1")->node()->scale.x, 1.2f);
    Token("B1")->ClickOnPlayer("");
    EXPECT_EQ(table_services::Trace().back(), "MUK 1 false");
    Move(0, 0, 6);
    EXPECT_EQ(Token("B1")->MovementStep, 13);

    // Green and yellow pass.
    OtherRoll(2, 2);
    mc()->RESET_turn();
    OtherRoll(3, 1);
    mc()->RESET_turn();

    // Blue 19 is track cell 18, where R1 stands alone: the tap announces the capture.
    OwnRoll(6);
    Token("B1")->ClickOnPlayer("");
    EXPECT_EQ(table_services::Trace().back(), R"(MUK 1 true [{"osi":1,"okukari":0,"movestep":5}])");
    MoveEvent(0, 0, 6);
    KillEvent(1, 0);
    mc()->updateScore(1, "0");
    StepUntilStill();
    StepSeconds(1);
    EXPECT_EQ(Token("B1")->MovementStep, 19);
    EXPECT_EQ(Token("R1")->MovementStep, 1);
    EXPECT_EQ(Home("blue")->way_Point[18]->PlayerAdd, std::vector<LudoPlayer*>{Token("B1")});
    EXPECT_EQ(Sounds("TokenKill"), 1);

    // The turn start's board correction puts B2 at 51; a six takes it home.
    const std::vector<TokenSteps> tb = {
        {0, {19, 51, 1, 1}}, {1, {1, 1, 1, 1}}, {2, {1, 1, 1, 1}}, {3, {1, 1, 1, 1}}};
    mc()->resetBoardTokenCurrentPosition(tb);
    mc()->setPositionOfPlayer();
    OwnRoll(6);
    Token("B2")->ClickOnPlayer("");
    EXPECT_EQ(table_services::Trace().back(), "MUK 2 false");
    Move(0, 1, 6);
    EXPECT_EQ(Token("B2")->MovementStep, 57);
    EXPECT_EQ(Sounds("ReachHome"), 1);

    // Yellow leaves.
    mc()->RemovePlayerWhenDisconnect(3);
    Step();
    EXPECT_EQ(Token("Y1"), nullptr);
    EXPECT_EQ(gm()->ALLKUKARIS.size(), 12u);
    EXPECT_EQ(Home("yellow")->score->text, "00");

    // The result.
    gm()->OnReceiveWinnerevent(
        messages::DecodeWinnerDeclared(Json::parse(R"({"players": [
        {"ui": {"_id": "me"}, "score": 64, "prize": 1800},
        {"ui": {"_id": "r"}, "score": 20, "prize": 0}]})")));
    StepSeconds(2);
    EXPECT_EQ(gm()->ResultScreen->scale.x, 1);
    EXPECT_EQ(gm()->ResultTitle->sprite, "Winner");
    EXPECT_EQ(gm()->ResultReward->text, "1800");
}

}  // namespace
}  // namespace client::testing
