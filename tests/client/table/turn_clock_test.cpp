#include <algorithm>
#include <string>
#include <vector>

#include "client/table/turn_clock.h"
#include "client/table/turn_pulse.h"
#include "common/kept_and_whole.h"
#include "table_fixture.h"

namespace client::testing {
namespace {

const engine::Color kAmber = engine::Color::Hex("#ffb300");
const engine::Color kRed = engine::Color::Hex("#ff1744");

class TurnClockTest : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        SeatPlayers(0, {0, 2});
        mc()->setPositionOfPlayer();
        StepSeconds(0.6);
    }
    static bool FaceShown(Players* p) { return p->timerFace->scale.x != 0; }
    // The digits as a player reads them: nothing while the face is hidden.
    static std::string Digits(Players* p) { return FaceShown(p) ? p->timerText->text : ""; }
    // Steps to the end of the running turn, calling `each` after every frame.
    template <class F>
    void RunOut(F each, int limit = 60 * 40) {
        for (int i = 0; i < limit && mc()->cancelTimer.IsRunning(); ++i) {
            Step();
            each();
        }
        ASSERT_FALSE(mc()->cancelTimer.IsRunning());
    }
};

TEST_F(TurnClockTest, SecondsShownRoundUpTheRingsTimeLeft) {
    struct Case {
        float fill;
        int turn;
        int shown;
    };
    const Case cases[] = {{1, 29, 29},      {0.5f, 29, 15}, {10.0f / 29, 29, 10},
                          {0.0001f, 29, 1}, {0, 29, 0},     {1, 0, 0},
                          {0.5f, -3, 0},    {-0.2f, 29, 0}, {5.0f / 19, 19, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(SecondsShown(c.fill, c.turn), c.shown) << c.fill << " of " << c.turn;
    EXPECT_EQ(UrgencyOf(11), TurnUrgency::Calm);
    EXPECT_EQ(UrgencyOf(10), TurnUrgency::Soon);
    EXPECT_EQ(UrgencyOf(6), TurnUrgency::Soon);
    EXPECT_EQ(UrgencyOf(5), TurnUrgency::Last);
    EXPECT_EQ(UrgencyOf(0), TurnUrgency::Last);
}

// The own turn of 30 s from the server: the ring empties in 29, and the digits count every second
// down from 29 to 0 once each, white, then amber from 10 and red from 5, with the ring.
TEST_F(TurnClockTest, TheOwnTurnCountsDownEverySecondAndTurnsAmberThenRed) {
    Players* own = Panel(0);
    const engine::Color calm = own->ringColour;
    ASSERT_NE(calm, kAmber);
    StartTurn(0, 30);
    ASSERT_TRUE(FaceShown(own));
    EXPECT_EQ(own->timerText->text, "29");
    std::vector<std::string> seen{own->timerText->text};
    int frames = 0;
    RunOut([&] {
        ++frames;
        const std::string digits = Digits(own);
        ASSERT_FALSE(digits.empty()) << "frame " << frames;
        if (digits != seen.back()) seen.push_back(digits);
        // Whatever the frame, the digits are the ring's time left rounded up.
        const int left = std::stoi(digits);
        EXPECT_EQ(left, SecondsShown(own->timerFill->fillAmount, gs().TturnSeconds));
        const engine::Color want = left <= 5 ? kRed : left <= 10 ? kAmber : calm;
        EXPECT_EQ(own->timerFill->color, want) << "at " << left;
        EXPECT_EQ(own->timerText->color, left <= 10 ? want : engine::Color::White());
    });
    std::vector<std::string> want;
    for (int s = 29; s >= 0; --s) want.push_back(std::to_string(s));
    EXPECT_EQ(seen, want);
    // The next turn starts with a plain ring and hidden digits on every panel.
    StartTurn(2, 30);
    EXPECT_FALSE(FaceShown(own));
    EXPECT_EQ(own->timerFill->color, calm);
    EXPECT_EQ(Panel(2)->timerFill->color, Panel(2)->ringColour);
}

TEST_F(TurnClockTest, AnotherSeatsTurnKeepsTheRingAsItWas) {
    settings_->SetInt("SOUND", 1);
    StartTurn(2, 30);
    Players* other = Panel(2);
    RunOut([&] {
        EXPECT_FALSE(FaceShown(other));
        EXPECT_FALSE(FaceShown(Panel(0)));
        EXPECT_EQ(other->timerFill->color, other->ringColour);
    });
    EXPECT_EQ(Sounds("TimerTick"), 0);
    EXPECT_EQ(other->timerFill->fillAmount, 0.0f);
}

// Pass-and-play: each person's seat is played here, a bot's is not.
TEST_F(TurnClockTest, EverySeatPlayedOnThisDeviceShowsItsDigits) {
    gs().localTable = true;
    gs().localSeats = {0, 2};
    StartTurn(2, 20);
    EXPECT_EQ(Digits(Panel(2)), "19");
    gs().localSeats = {0};
    StartTurn(2, 20);
    EXPECT_EQ(Digits(Panel(2)), "");
}

TEST_F(TurnClockTest, ARestartedTurnShowsWhatIsLeftAtOnce) {
    gs().TturnSeconds = 30;
    mc()->RESET_turn();
    mc()->ActivePlayer = 0;
    mc()->PlayerTurnStart(0);
    mc()->WhenTimerStarted(21, 0);  // 8 s of the ring's 29 left
    Step();
    EXPECT_EQ(Digits(Panel(0)), "8");
    EXPECT_EQ(Panel(0)->timerFill->color, kAmber);
}

// An untimed person's turn (an hour) shows no digits until two fit.
TEST_F(TurnClockTest, AnHourLongTurnShowsDigitsOnlyForItsLast99Seconds) {
    StartTurn(0, 3600);
    EXPECT_EQ(Digits(Panel(0)), "");
    Step(1, 3500);
    EXPECT_EQ(Digits(Panel(0)), "99");
    EXPECT_EQ(Panel(0)->timerFill->color, Panel(0)->ringColour);
}

struct TickCase {
    const char* what;
    int sound;
    // At 5 s left: the player taps a token, or the game's result comes.
    bool tapsAt5 = false;
    bool resultAt5 = false;
    std::vector<std::string> ticksAt;
};

TEST_F(TurnClockTest, TicksSoundAtThreeTwoAndOneOnlyWithSoundOnAndWhileThePlayerMustAct) {
    const TickCase cases[] = {
        {"sound never set", -1, false, false, {}}, {"sound on", 1, false, false, {"3", "2", "1"}},
        {"sound off", 0, false, false, {}},        {"moved already", 1, true, false, {}},
        {"game over", 1, false, true, {}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadTable("LudoPlay");
        SeatPlayers(0, {0, 2});
        if (c.sound >= 0) settings_->SetInt("SOUND", c.sound);
        StartTurn(0, 30);
        const int before = Sounds("TimerTick");
        std::vector<std::string> ticksAt;
        int heard = before;
        RunOut([&] {
            const std::string digits = Digits(Panel(0));
            if (digits == "5" && c.tapsAt5) mc()->gamePlaystep = GamePlay::PassTurn;
            if (digits == "5" && c.resultAt5) gm()->gameEnded = true;
            for (; heard < Sounds("TimerTick"); ++heard) ticksAt.push_back(digits);
        });
        EXPECT_EQ(ticksAt, c.ticksAt);
        if (c.sound >= 0) settings_->SetInt("SOUND", 0);
    }
}

// How many times a node swelled above its shown size and came back to it.
struct PulseCounter {
    engine::Node* node;
    int pulses = 0;
    bool up = false;
    void Look() {
        const float s = node->scale.x;
        if (s > 1.0f && !up) ++pulses;
        up = s > 1.0f;
    }
};

TEST_F(TurnClockTest, TheOwnTurnStartPulsesTheDieAndThePanelOnce) {
    PulseCounter panel{Panel(0)->node()}, die{Panel(0)->diceObject}, other{Panel(2)->node()};
    auto look = [&] {
        for (PulseCounter* c : {&panel, &die, &other}) c->Look();
    };
    float panelPeak = 0, diePeak = 0;
    StartTurn(0, 30);
    for (int i = 0; i < 90; ++i) {
        Step();
        look();
        panelPeak = std::max(panelPeak, panel.node->scale.x);
        diePeak = std::max(diePeak, die.node->scale.x);
    }
    EXPECT_EQ(panel.pulses, 1);
    EXPECT_EQ(die.pulses, 1);
    EXPECT_NEAR(panelPeak, 1.0f + kPanelPulse, 0.01f);
    EXPECT_NEAR(diePeak, 1.0f + kDiePulse, 0.01f);
    EXPECT_EQ(panel.node->scale, engine::Vec3(1, 1, 1));
    EXPECT_EQ(die.node->scale, engine::Vec3(1, 1, 1));
    // Another seat's turn, and the own turn taken up again half-way (a rejoin): no pulse.
    StartTurn(2, 30);
    for (int i = 0; i < 60; ++i) Step(), look();
    mc()->RESET_turn();
    mc()->ActivePlayer = 0;
    mc()->WhenTimerStarted(12, 0);
    for (int i = 0; i < 60; ++i) Step(), look();
    EXPECT_EQ(panel.pulses, 1);
    EXPECT_EQ(die.pulses, 1);
    EXPECT_EQ(other.pulses, 0);
    // The next own turn pulses again, once.
    StartTurn(0, 30);
    for (int i = 0; i < 60; ++i) Step(), look();
    EXPECT_EQ(panel.pulses, 2);
    EXPECT_EQ(die.pulses, 2);
}

TEST_F(TurnClockTest, ANodeHiddenDuringItsPulseStaysHidden) {
    StartTurn(0, 30);
    Step(6);
    ASSERT_GT(Panel(0)->diceObject->scale.x, 1.0f);
    Panel(0)->diceObject->scale = {0, 0, 0};
    StepSeconds(1);
    EXPECT_EQ(Panel(0)->diceObject->scale, engine::Vec3(0, 0, 0));
    EXPECT_EQ(Panel(0)->node()->scale, engine::Vec3(1, 1, 1));
}

TEST_F(TurnClockTest, TheDiceLessTableCountsAndPulsesTheOwnPanel) {
    LoadTable("LudoPlayDiceLess");
    SeatPlayers(0, {0, 2});
    gs().gameType = GS::GameType::DICELESS;
    Panel(0)->diceObject->scale = {0, 0, 0};  // a dice-less seat shows no die
    PulseCounter panel{Panel(0)->node()};
    StartTurn(0, 30);
    for (int i = 0; i < 60; ++i) Step(), panel.Look();
    EXPECT_EQ(panel.pulses, 1);
    EXPECT_EQ(Panel(0)->diceObject->scale, engine::Vec3(0, 0, 0));
    EXPECT_EQ(Digits(Panel(0)), "28");
}

// A window that keeps its pixels draws only what changed: the pulse at the turn's start, and the
// digits, colours and ticking ring of its last seconds, must come out as the frame drawn whole.
TEST_F(TurnClockTest, TheOwnTurnDrawnWhereItChangedEqualsTheTurnDrawnWhole) {
    const std::string data = LUDO_TEST_DATA_DIR;
    // The game's own pictures, so that the ring, the panels and the board are drawn as players
    // see them.
    auto pictures = engine::AssetArchive::Open(data + "/AssetBundles/ludoassetbundle");
    ASSERT_NE(pictures, nullptr);
    engine::AssetArchive::SetCurrent(pictures.get());
    archive_ = std::move(pictures);
    LoadTable("LudoPlay");
    SeatPlayers(0, {0, 2});
    mc()->setPositionOfPlayer();
    StepSeconds(0.6);
    testing_support::KeptAndWhole pair(405, 720, data + "/fonts");
    ASSERT_EQ(pair.Draw(*world_), -1);
    StartTurn(0, 30);
    auto drawEach = [&](int frames, const char* when) {
        for (int i = 0; i < frames; ++i) {
            Step();
            const int row = pair.Draw(*world_);
            ASSERT_EQ(row, -1) << when << ", frame " << i << ", digits " << Digits(Panel(0))
                               << ": differs from row " << row;
        }
    };
    drawEach(40, "the pulse");
    StepSeconds(17);  // 11 s left: white, then amber at 10 and red at 5
    drawEach(11 * 60 + 30, "the last seconds");
    EXPECT_FALSE(mc()->cancelTimer.IsRunning());
    EXPECT_GT(pair.partialFrames, 600);
}

}  // namespace
}  // namespace client::testing
