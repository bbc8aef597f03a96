// Turn start, roll result, move, capture and time-out events on a seated online table.

#include <gtest/gtest.h>

#include <algorithm>

#include "client/services/sound_manager.h"
#include "tests/client/table/table_events_fixture.h"

namespace client::test {
namespace {

class TurnEvents : public TableEventsTest {
  protected:
    void SetUp() override {
        TableEventsTest::SetUp();
        SeatOnline({0, 2});
    }
    static Json Board(std::vector<int> own = {1, 1, 1, 1}, std::vector<int> other = {1, 1, 1, 1},
                      int otherTimeOuts = 0) {
        return Json::array({Seat(0, own, 0, {3, 0, -1, 12}), Json::object(),
                            Seat(2, other, otherTimeOuts, {5, 5, 5, 5}), Json::object()});
    }
    LudoDice* OwnDie() const { return Panel(0)->dice(); }
    engine::Image* TurnGlow(int seat) const {
        return Panel(seat)->innerBg->node()->Find("turnMarker")->GetComponent<engine::Image>();
    }
    std::string LastClip() const {
        auto* src = SoundManager::Inst->node()->GetComponent<engine::AudioSource>();
        return src ? src->clip : "";
    }
};

TEST_F(TurnEvents, OwnTurnEnablesTheDieAndCountsTurnsInARow) {
    prefs().SetInt("SOUND", 1);
    prefs().SetInt("VIBRATE", 1);
    gs->IsThirdSix = true;
    loading->OpenLoadingScreen("Please wait..");
    Event("UTS", Turn(0, Board(), 0));
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_EQ(mc()->ActivePlayer, 0);
    EXPECT_TRUE(gs->IsThirdSix);  // no "IsTtsix": kept
    EXPECT_TRUE(gs->UserTurn);
    EXPECT_EQ(gs->LastTurn, 1);
    EXPECT_EQ(gs->TturnSeconds, 29);  // the timer's start takes one second off
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::RollDice);
    EXPECT_TRUE(OwnDie()->myTurn);
    EXPECT_TRUE(Panel(0)->Dice->interactable);
    EXPECT_TRUE(Panel(0)->diceAnimation()->enabled());
    EXPECT_TRUE(TurnGlow(0)->enabled());
    EXPECT_EQ(Panel(0)->Dice->node()->position.x, 6);
    EXPECT_TRUE(Shown(gm()->diceCases));
    EXPECT_EQ(LastClip(), "UserTurn");
    EXPECT_TRUE(Logged("vibrate"));
    EXPECT_TRUE(Logged("Set UTS Data --:: Dice Number --:: 0"));
    // The own seat's power counts show on the counters.
    EXPECT_EQ(gm()->evenTxt->text, "3x");
    EXPECT_EQ(gm()->oddTxt->text, "0x");
    EXPECT_EQ(gm()->highTxt->text, "0x");
    EXPECT_EQ(gm()->lowTxt->text, "12x");
    Step(30);
    EXPECT_GT(gs->runningSecond, 0.9f);
    EXPECT_TRUE(Panel(0)->timerFill->enabled());

    Json again = Turn(0, Board(), 6);
    again["IsTtsix"] = "false";
    Event("UTS", again);
    EXPECT_EQ(gs->LastTurn, 2);
    EXPECT_FALSE(gs->IsThirdSix);
    EXPECT_EQ(mc()->dicenumber, 6);
}

TEST_F(TurnEvents, AnotherSeatsTurnLeavesTheOwnDieOff) {
    prefs().SetInt("SOUND", 0);
    prefs().SetInt("VIBRATE", 0);
    Event("UTS", Turn(0, Board()));
    gs->Partner_Left = true;
    Panel(0)->turnCount = 2;
    Panel(2)->turnCount = 1;
    gm()->updateDicePowerCounter(7, 7, 7, 7);
    ClearSent();
    Event("UTS", Turn(2, Json::array({Seat(0, {1, 1, 1, 1}, -1, {9, 9, 9, 9}), Json::object(),
                                      Seat(2, {1, 1, 1, 1}, 2), Json::object()})));
    EXPECT_FALSE(gs->UserTurn);
    EXPECT_FALSE(gs->Partner_Left);
    EXPECT_EQ(gs->LastTurn, 0);
    EXPECT_FALSE(OwnDie()->myTurn);
    EXPECT_FALSE(Panel(0)->Dice->interactable);
    EXPECT_FALSE(Panel(2)->Dice->interactable);
    EXPECT_FALSE(TurnGlow(0)->enabled()) << "the own turn's glow goes with the turn";
    EXPECT_FALSE(TurnGlow(2)->enabled());
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::None);
    EXPECT_FALSE(Logged("vibrate"));
    EXPECT_EQ(Panel(0)->turnCount, 2);  // "-1" keeps it
    EXPECT_EQ(Panel(2)->turnCount, 2);
    EXPECT_EQ(Panel(0)->eventCount, 9);    // stored on the panel ...
    EXPECT_EQ(gm()->evenTxt->text, "9x");  // ... and shown from any turn start (a joiner's too)
    EXPECT_EQ(mc()->HomeOfSeat(2)->score->text, "20");
}

TEST_F(TurnEvents, ABadTurnStartLeavesTheRunningTurnAlone) {
    Event("UTS", Turn(0, Board()));
    Step(10);
    struct Case {
        const char* what;
        Json data;
        const char* logged;
    };
    Json badSeat = Turn(4, Board());
    Json badDice = Turn(2, Board(), 9);
    Json badTime = Turn(2, Board());
    badTime["tt"] = -2147483648LL;
    Json badEntry = Turn(2, Board());
    badEntry["tb_data"][2]["currentTokenPosition"] = Json::array({1, "x", 1, 1});
    Json badPower = Turn(2, Board());
    badPower["tb_data"][0]["lowPower"] = "lots";
    const Case cases[] = {
        {"seat", badSeat, "UTS : \"si\" 4 is outside 0..3"},
        {"dice", badDice, "UTS : \"diceValue\" 9 is outside 0..6"},
        {"turn time", badTime, "UTS : \"tt\" -2147483648 is outside 0..86400"},
        {"token position", badEntry, "UTS : "},
        {"power count", badPower, "UTS : "},
    };
    for (const Case& c : cases) {
        ClearSent();
        Event("UTS", c.data);
        EXPECT_TRUE(Logged(c.logged)) << c.what;
        // The own turn runs on: its die, its step, its timer, its seat's counts.
        EXPECT_EQ(mc()->ActivePlayer, 0) << c.what;
        EXPECT_EQ(mc()->gamePlaystep, GamePlay::RollDice) << c.what;
        EXPECT_TRUE(Panel(0)->Dice->interactable) << c.what;
        EXPECT_TRUE(mc()->cancelTimer.IsRunning()) << c.what;
        EXPECT_EQ(Panel(2)->eventCount, 5) << c.what;
    }
}

TEST_F(TurnEvents, OwnRollThenMoveOfTokenOne) {
    Event("UTS", Turn(0, Board()));
    ClearSent();
    Event("RC", Json{{"si", 0}, {"ak_si", 0}, {"diceValue", 3}});
    EXPECT_EQ(mc()->dicenumber, 3);
    EXPECT_TRUE(Logged("Receive Roll Dice Event --:: seat Index --:: 0"));
    StepSeconds(0.5);  // the roll animation; all four tokens on 1 move without a tap
    EXPECT_TRUE(table_services::Traced("MUK 1 false"));
    Event("MUK", Json{{"si", 0}, {"kukari", 0}, {"diceValue", 3}, {"score", "3"}});
    EXPECT_EQ(mc()->LastDiceNumber, 3);
    EXPECT_TRUE(gs->isMUKAnimation);
    StepUntilStill();
    EXPECT_EQ(Steps(0), (std::vector<int>{4, 1, 1, 1}));
    EXPECT_EQ(mc()->HomeOfSeat(0)->score->text, "3");
}

TEST_F(TurnEvents, BadRollMoveAndCaptureChangeNothing) {
    Event("UTS", Turn(2, Board(), 2));
    Event("RC", Json{{"si", 2}, {"ak_si", 2}, {"diceValue", 7}});
    Event("RC", Json{{"si", 2}, {"ak_si", 2}});
    EXPECT_EQ(mc()->dicenumber, 2);
    EXPECT_FALSE(Logged("Receive Roll Dice Event"));
    EXPECT_FALSE(Logged("RC : "));  // silently
    Event("MUK", Json{{"si", 2}, {"kukari", 4}, {"diceValue", 2}, {"score", "2"}});
    EXPECT_TRUE(Logged("MUK_SET_DATA : \"kukari\" 4 is outside 0..3"));
    EXPECT_FALSE(gs->isMUKAnimation);
    Event("KUK", Json{{"si", 9}, {"kukari", 0}, {"score", "0"}});
    EXPECT_TRUE(mc()->killplayerid.empty());
    Step(5);
    EXPECT_EQ(Steps(2), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(TurnEvents, CaptureSendsTheVictimBackWhenTheMoveEnds) {
    // The other seat's token 1 stands on own position 6 (its own position 32); ours moves 3 to it.
    Event("UTS", Turn(0, Board({3, 1, 1, 1}, {32, 1, 1, 1})));
    StepUntilStill();
    EXPECT_EQ(Steps(0)[0], 3);
    EXPECT_EQ(Steps(2)[0], 32);
    Event("MUK", Json{{"si", 0}, {"kukari", 0}, {"diceValue", 3}, {"score", "25"}});
    Event("KUK", Json{{"si", 2}, {"kukari", 0}, {"score", "0"}});
    EXPECT_TRUE(mc()->KillingToken);
    EXPECT_EQ(mc()->movement_property, MovementProperty::Kill);
    EXPECT_EQ(mc()->killtokenindex, std::vector<int32_t>{1});
    EXPECT_EQ(mc()->killplayerid, std::vector<int32_t>{2});
    EXPECT_EQ(mc()->HomeOfSeat(2)->score->text, "0");
    StepUntilStill();
    StepSeconds(2);  // the walk back of 31 cells
    EXPECT_EQ(Steps(0)[0], 6);
    EXPECT_EQ(Steps(2)[0], 1);
    EXPECT_FALSE(mc()->KillingToken);
}

TEST_F(TurnEvents, TurnStartDuringAMoveLandsItAndCorrectsTheBoardAtOnce) {
    Event("UTS", Turn(2, Board()));
    Event("MUK", Json{{"si", 2}, {"kukari", 0}, {"diceValue", 4}, {"score", "4"}});
    Step(3);
    ASSERT_TRUE(gs->isMUKAnimation);
    // The server is faster: the next turn already says where everything stands, and token 2 of
    // seat 0 stands on 10.
    Event("UTS", Turn(0, Board({1, 10, 1, 1}, {5, 1, 1, 1})));
    EXPECT_FALSE(gs->isMUKAnimation);
    EXPECT_EQ(Steps(2), (std::vector<int>{5, 1, 1, 1}));
    EXPECT_EQ(Steps(0), (std::vector<int>{1, 10, 1, 1}));
    StepSeconds(0.6);
    EXPECT_EQ(BoardDisagreement(), "");
}

// The other seat's token 1 stands on own position 6 (its own position 32); ours moves 3 onto it.
class MidAnimation : public TurnEvents {
  protected:
    void CaptureUnderWay() {
        Event("UTS", Turn(0, Board({3, 1, 1, 1}, {32, 1, 1, 1})));
        StepUntilStill();
        Event("MUK", Json{{"si", 0}, {"kukari", 0}, {"diceValue", 3}, {"score", "25"}});
        Event("KUK", Json{{"si", 2}, {"kukari", 0}, {"score", "0"}});
        Step(3);
        ASSERT_TRUE(gs->isMUKAnimation);
        ASSERT_TRUE(mc()->KillingToken);
    }
};

TEST_F(MidAnimation, AMoveDuringACapturingMoveLandsItAndCarriesOutTheCapture) {
    CaptureUnderWay();
    // The capture's extra turn: the next move arrives before the first has ended.
    Event("MUK", Json{{"si", 0}, {"kukari", 1}, {"diceValue", 6}, {"score", "31"}});
    EXPECT_EQ(Steps(0)[0], 6);  // landed on its square
    EXPECT_EQ(Steps(2)[0], 1);  // the victim is back on its start
    EXPECT_FALSE(Token(2, 1)->IsWalkingBack());
    EXPECT_FALSE(mc()->KillingToken);  // carried out, not handed to the next move
    EXPECT_TRUE(gs->isMUKAnimation);   // the new move runs
    StepUntilStill();
    StepSeconds(0.6);
    EXPECT_EQ(Steps(0), (std::vector<int>{6, 7, 1, 1}));
    EXPECT_EQ(Steps(2), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(BoardDisagreement(), "");
}

TEST_F(MidAnimation, TurnStartDuringAWalkBackListsTheVictimOnce) {
    CaptureUnderWay();
    StepUntilStill();  // the move has ended; the victim walks back
    Step(2);
    ASSERT_TRUE(Token(2, 1)->IsWalkingBack());
    Event("UTS", Turn(0, Board({6, 1, 1, 1}, {1, 1, 1, 1})));
    EXPECT_FALSE(Token(2, 1)->IsWalkingBack());
    StepSeconds(2);  // long enough for a walk that was left running to add the token again
    EXPECT_EQ(Steps(2)[0], 1);
    EXPECT_EQ(BoardDisagreement(), "");
}

TEST_F(TurnEvents, ACaptureShowsOnlyWithTheMoveThatMadeIt) {
    struct Case {
        const char* what;
        bool mukReceive;  // back from the background: moves are not shown until the next turn
        Json muk;
    };
    const Json good = {{"si", 0}, {"kukari", 0}, {"diceValue", 3}, {"score", "25"}};
    Json bad = good;
    bad["kukari"] = 7;
    const Case cases[] = {{"move dropped", true, good}, {"move refused", false, bad}};
    for (const Case& c : cases) {
        Event("UTS", Turn(0, Board({3, 1, 1, 1}, {32, 1, 1, 1})));
        StepUntilStill();
        gs->isMUKReceive = c.mukReceive;
        Event("MUK", c.muk);
        Event("KUK", Json{{"si", 2}, {"kukari", 0}, {"score", "0"}});
        EXPECT_FALSE(mc()->KillingToken) << c.what;
        EXPECT_EQ(mc()->movement_property, MovementProperty::Simple) << c.what;
        // The next, unrelated move captures nothing at its end.
        gs->isMUKReceive = false;
        Event("MUK", Json{{"si", 0}, {"kukari", 1}, {"diceValue", 2}, {"score", "27"}});
        StepUntilStill();
        StepSeconds(1);
        EXPECT_EQ(Steps(2)[0], 32) << c.what;
    }
    // A capture that does not read leaves no capture state behind.
    Event("UTS", Turn(0, Board({3, 1, 1, 1}, {32, 1, 1, 1})));
    StepUntilStill();
    Event("MUK", good);
    Event("KUK", Json{{"si", 2}, {"kukari", 0}});  // no "score"
    EXPECT_FALSE(mc()->KillingToken);
    EXPECT_EQ(mc()->movement_property, MovementProperty::Simple);
    StepUntilStill();
    StepSeconds(1);
    EXPECT_EQ(Steps(2)[0], 32);
}

// A six, then at once the extra turn's move of the same token, each message a frame or two after
// the one before, as a host that answers on the next frame sends them: whatever was still
// running when the next turn starts, the token ends where that turn start says, and stays there.
TEST_F(TurnEvents, ASixAndTheSameTokensNextMoveEndWhereTheNextTurnStartSays) {
    struct Case {
        const char* what;
        int seat;
        int start;              // token 1's position before the six
        int second;             // the extra turn's roll
        int afterSix;           // frames between the six's move and the extra turn
        int beforeMove;         // frames between the extra turn's roll and its move
        int afterMove;          // frames between that move and the next turn start
        bool extraTurn = true;  // the extra turn's start comes between the moves
    };
    const Case cases[] = {
        {"own seat, every message a frame apart", 0, 1, 3, 1, 1, 1},
        {"own seat, every message in one frame", 0, 1, 3, 0, 0, 0},
        {"own seat, the next turn after the roll's animation", 0, 1, 3, 2, 30, 2},
        {"own seat, from a cell of its own", 0, 9, 5, 1, 2, 1},
        {"own seat, the first move ended before the second", 0, 1, 2, 200, 1, 1},
        {"own seat, the second move ended before the next turn", 0, 1, 4, 1, 1, 200},
        {"own seat, both moves ended", 0, 3, 1, 200, 30, 200},
        {"own seat, the second move before the extra turn's start", 0, 1, 3, 2, 1, 1, false},
        {"other seat, every message a frame apart", 2, 1, 3, 1, 1, 1},
        {"other seat, the second move before the extra turn's start", 2, 5, 1, 1, 0, 2, false},
        {"other seat, every message in one frame", 2, 4, 2, 0, 0, 0},
        {"other seat, from a cell of its own", 2, 20, 6, 2, 1, 2},
        {"other seat, the second move ended before the next turn", 2, 1, 5, 2, 2, 200},
    };
    // Online, and at a table where both seats are played on this device.
    for (bool bothHere : {false, true}) {
        gs->localTable = bothHere;
        gs->localSeats = {0, 2};
        for (const Case& c : cases) {
            const int other = c.seat == 0 ? 2 : 0;
            auto board = [&](int position) {
                std::vector<int> mine = {position, 1, 1, 1};
                return c.seat == 0 ? Board(mine, {1, 1, 1, 1}) : Board({1, 1, 1, 1}, mine);
            };
            auto muk = [&](int dice) {
                return Json{{"si", c.seat}, {"kukari", 0}, {"diceValue", dice}, {"score", "0"}};
            };
            auto roll = [&](int dice) {
                return Json{{"si", c.seat}, {"ak_si", c.seat}, {"diceValue", dice}};
            };
            Event("UTS", Turn(c.seat, board(c.start)));
            StepUntilStill();
            Event("RC", roll(6));
            Step(30);  // the roll's animation
            Event("MUK", muk(6));
            Step(c.afterSix);
            if (c.extraTurn) Event("UTS", Turn(c.seat, board(c.start + 6)));
            Event("RC", roll(c.second));
            Step(c.beforeMove);
            Event("MUK", muk(c.second));
            Step(c.afterMove);
            if (c.afterMove < 100) {
                EXPECT_TRUE(Token(c.seat, 1)->IsMoving()) << c.what;
            }
            const int end = c.start + 6 + c.second;
            Event("UTS", Turn(other, board(end)));
            LudoPlayer* t = Token(c.seat, 1);
            LudoBoxProperty* cell = t->CellAt(end);
            for (double wait : {1.0 / 60, 3.0}) {
                StepSeconds(wait);
                EXPECT_EQ(t->MovementStep, end) << c.what << ", after " << wait << " s";
                EXPECT_EQ(std::count(cell->PlayerAdd.begin(), cell->PlayerAdd.end(), t), 1)
                    << c.what << ", after " << wait << " s";
                EXPECT_LT(engine::Vec3::Distance(t->node()->position, cell->BoardPosition()), 0.01f)
                    << c.what << ", after " << wait << " s";
                EXPECT_EQ(BoardDisagreement(), "") << c.what << ", after " << wait << " s";
            }
            EXPECT_FALSE(gs->isMUKAnimation) << c.what;
        }
    }
    gs->localTable = false;
}

TEST_F(TurnEvents, ThirdTimeOutWarnsOnlyTheOwnSeat) {
    struct Case {
        int si, count;
        bool warned;
    };
    for (const Case c : {Case{0, 2, false}, Case{2, 3, false}, Case{0, 3, true}}) {
        table_services::ClearTrace();
        Event("TUT", Json{{"si", c.si}, {"timeOutCount", c.count}});
        EXPECT_EQ(Panel(c.si)->turnCount, c.count);
        EXPECT_EQ(table_services::Traced("ALERT You\u2019ll get kicked out after next turn skip"),
                  c.warned)
            << c.si << " " << c.count;
    }
    Event("TUT", Json{{"si", 6}, {"timeOutCount", 3}});  // no such seat: nothing breaks
}

}  // namespace
}  // namespace client::test
