/*
 * Checks when a blue token's move is expected to capture an opponent, and that the move request
 * then carries that capture. Each case places tokens by their colour's own position, sets the dice
 * number and asks CanKill, which returns the verdict and leaves the details in KillDataAll. The
 * last test goes through the turn flow instead and reads the traced request.
 */
#include "client/net/messages/encode.h"
#include "table_fixture.h"

namespace client::testing {
namespace {

// Blue's position 13 is track cell 12, which is green's position 39 and yellow's 26.
class CaptureRule : public TableTest {
  protected:
    // The positions come out as 53, 54, 55 and 52 for tokens 1 to 4, so no two tokens of a colour
    // share a cell and none stands on a landing cell by accident.
    void SetUp() override {
        TableTest::SetUp();
        SeatPlayers(0, {0, 1, 2, 3});
        // Everyone but the tokens a case places waits on a cell of its own column.
        for (const char* c : {"B", "R", "G", "Y"})
            for (int i = 1; i <= 4; ++i)
                Token(std::string(c) + std::to_string(i))->SetPlayerPosition(52 + (i % 4));
    }
    // The landing position is moverPos + roll, so Check(10, 3) asks about 13. B1 is still at
    // moverPos when CanKill runs.
    bool Check(int moverPos, int roll) {
        Token("B1")->SetPlayerPosition(moverPos);
        mc()->dicenumber = roll;
        return gm()->CanKill(Token("B1"));
    }
};

TEST_F(CaptureRule, ALoneOpponentOnTheLandingCellIsExpectedToBeCaptured) {
    Token("G1")->SetPlayerPosition(39);
    ASSERT_EQ(Token("G1")->CellAt(39), Token("B1")->CellAt(13));
    EXPECT_TRUE(Check(10, 3));
    // The entry names seat 2 and token index 0, which is G1. Its movestep is one less than the
    // position: 39 gives 38.
    EXPECT_EQ(messages::EncodeCaptures(gm()->KillDataAll).dump(),
              R"([{"osi":2,"okukari":0,"movestep":38}])");
    EXPECT_EQ(gm()->KILL_Player_Index, 2);
    EXPECT_EQ(gm()->KILL_Kukari_Index, 0);
    EXPECT_TRUE(gm()->checkIfSameColorTokenInSamePlace(Token("B1")));

    // A second check rebuilds the list instead of adding to it.
    EXPECT_TRUE(gm()->CanKill(Token("B1")));
    EXPECT_EQ(gm()->KillDataAll.size(), 1u);
}

TEST_F(CaptureRule, CasesWithoutACapture) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> place;
        int moverPos, roll;
    };
    // On the star, blue 1 + 8 = 9 meets green 35 on cell 8. On green's first cell, blue 24 + 3 =
    // 27 meets green 1 on cell 26.
    const Case cases[] = {
        {"two tokens on the landing cell protect each other", {{"G1", 39}, {"Y1", 26}}, 10, 3},
        {"an opponent on a star cell", {{"G1", 35}}, 1, 8},
        {"an opponent on its own first cell", {{"G1", 1}}, 24, 3},
        {"a mover in its home column", {{"G1", 39}}, 52, 3},
        {"a lone token of the mover's own colour", {{"B2", 13}}, 10, 3},
        {"an opponent elsewhere", {{"G1", 40}}, 10, 3},
        {"a landing beyond the path", {{"G1", 39}}, 55, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the table so that tokens placed by one case cannot affect the next. The calls
        // stay paired with the framework's own SetUp before and TearDown after the test.
        TearDown();
        SetUp();
        for (const auto& [name, pos] : c.place) Token(name)->SetPlayerPosition(pos);
        EXPECT_FALSE(Check(c.moverPos, c.roll));
        EXPECT_TRUE(gm()->KillDataAll.empty());
    }
}

TEST_F(CaptureRule, TheTapSendsTheExpectedCaptureWithTheMove) {
    Token("G1")->SetPlayerPosition(39);
    Token("B1")->SetPlayerPosition(10);
    // Takes the other blue tokens out of the home column, where a 3 could still move one, as from
    // 52 to 55.
    for (const char* n : {"B2", "B3", "B4"}) Token(n)->SetPlayerPosition(0);
    StartTurn(0);
    mc()->dicenumber = 3;
    mc()->gamePlaystep = GamePlay::PlayerMovement;
    table_services::ClearTrace();
    mc()->ActivePlayerMovement();  // B1 is the only movable token: tapped for the player
    EXPECT_EQ(table_services::Trace(),
              std::vector<std::string>{R"(MUK 1 true [{"osi":2,"okukari":0,"movestep":38}])"});
    EXPECT_EQ(CountLog("Click Token -- Send K_MUK --:: 1 --:: Kill Token Available--:: "), 1);
}

}  // namespace
}  // namespace client::testing
