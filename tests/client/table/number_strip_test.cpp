/*
 * Exercises the row of coming dice values on the "LudoPlayDiceLess" table, together with the prize
 * tooltips of the result screen. Most tests call Build first, which sends JSON through the message
 * decoder into the strip's controller and then lets frames pass, because the entries are made over
 * time and not within the call. After that they read the entries' text, colour and timer ring, or
 * the scroll position, directly from the controller. Opening the information panel, marking the
 * current entry and showing an entry are checked as separate steps on a strip already built.
 */
#include <cmath>

#include "client/net/messages/decode.h"
#include "client/table/ludo_winning_controller.h"
#include "client/table/number_cell.h"
#include "client/table/number_cell_controller.h"
#include "table_fixture.h"

namespace client::testing {
namespace {

using Json = nlohmann::ordered_json;

// A rank's prize texts, as the door reads them from a result or a rejoin.
messages::PrizeTexts PrizeOf(const Json& rank) {
    // The rank is wrapped as "firstWinner", so its prizes come back at index 0 whichever rank the
    // caller goes on to set. The element is dereferenced unchecked, so the JSON given must decode.
    return *messages::DecodeRankPrizes(Json{{"firstWinner", rank}})[0];
}

class NumberStrip : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        LoadTable("LudoPlayDiceLess");
        // The timer ring is measured against this turn length: half a second of 30 leaves 1 -
        // 0.5/30 of the ring.
        gs().TturnSeconds = 30;
    }
    NumberCellController* strip() const { return NumberCellController::Inst; }
    // The strip of a snapshot's "numberSequence", as the door reads it.
    void Build(const char* json) {
        // The decoded values are dereferenced unchecked, so the text must be a list the decoder
        // accepts; numbers and numeric strings may be mixed, and an empty list is fine.
        Json data = {{"numberSequence", Json::parse(json)}};
        strip()->generateCell_Data(*messages::DecodeNumberSequence(data).values);
        // Entries appear one every frame or two, so half a second completes a handful of them; a
        // test that needs 20 waits longer.
        StepSeconds(0.5);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (NumberCell* c : strip()->numberCellList) out.push_back(c->diceNumber->text);
        return out;
    }
    static uint8_t Alpha(NumberCell* c) {
        return c->node()->GetComponent<engine::Image>()->color.a;
    }
};

TEST_F(NumberStrip, ABuildShowsEveryValueInOrderAndTheInformationButtonScrollsIt) {
    ASSERT_NE(strip(), nullptr);
    EXPECT_FALSE(strip()->scroll()->scrolling);
    // Numbers and strings are mixed on purpose: both must come out as the same plain text.
    Build(R"([1, "2", 3, "4", 5])");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(strip()->ListParentTranscation->ChildCount(), 5u);
    EXPECT_EQ(strip()->scroll()->ContentPosition(), engine::Vec3(0, 0, 0));
    EXPECT_FALSE(strip()->scroll()->scrolling);

    gm()->onClickButtons("Information");
    EXPECT_EQ(gm()->numberSequencePanel->scale.x, 1);
    // The scrolling starts a little after the panel opens: not yet at 0.1 s, but running by 0.25
    // s.
    StepSeconds(0.1);
    EXPECT_FALSE(strip()->scroll()->scrolling);
    StepSeconds(0.15);
    EXPECT_TRUE(strip()->scroll()->scrolling);
    gm()->onClickButtons("Information");
    EXPECT_EQ(gm()->numberSequencePanel->scale.x, 0);

    // A new build replaces the entries and stops the scrolling again.
    Build("[6, 6]");
    Step();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"6", "6"}));
    EXPECT_EQ(strip()->ListParentTranscation->ChildCount(), 2u);
    EXPECT_FALSE(strip()->scroll()->scrolling);
    Build("[]");
    Step();
    EXPECT_TRUE(strip()->numberCellList.empty());
    EXPECT_EQ(strip()->ListParentTranscation->ChildCount(), 0u);
}

// The first list begins with "1" (0 % 6 + 1), and the second differs from it just in its first
// value, "6". The front entry therefore tells which build made the strip, and a first build that
// kept running beside the second would push the count past 300.
TEST_F(NumberStrip, ASecondBuildDuringTheFirstReplacesIt) {
    std::vector<std::string> values;
    for (int i = 0; i < 300; ++i) values.push_back(std::to_string(i % 6 + 1));
    strip()->generateCell_Data(values);
    StepSeconds(1);  // some 50 of 300 made
    values[0] = "6";
    strip()->generateCell_Data(values);
    StepSeconds(12);  // an entry a frame or two: the whole build takes some 10 s
    EXPECT_EQ(strip()->numberCellList.size(), 300u);
    EXPECT_EQ(strip()->ListParentTranscation->ChildCount(), 300u);
    EXPECT_EQ(Texts().front(), "6");
}

// The strip shows whole entries, and none of them under its close button.
TEST_F(NumberStrip, TheStripEndsBeforeItsCloseButton) {
    Build("[1,2,3,4,5,6,1,2,3,4,5,6,1,2,3,4,5,6,1,2]");
    engine::ScrollView* s = strip()->scroll();
    // The pitch is the distance between two neighbouring entries, gap included, so the strip must
    // have at least two of them.
    const float pitch = strip()->numberCellList[1]->node()->position.x -
                        strip()->numberCellList[0]->node()->position.x;
    EXPECT_FLOAT_EQ(std::fmod(s->viewport.w, pitch), 0) << "whole entries only";
    engine::Node* panel = gm()->numberSequencePanel;
    engine::Node* close = panel->Find("closeInformation");
    // Both edges are worked out from centre positions, adding or taking off half the width.
    const float stripRight = s->node()->position.x + s->viewport.w / 2;
    const float closeLeft = close->position.x - close->GetComponent<engine::Image>()->size.w / 2;
    EXPECT_LE(stripRight, closeLeft);
}

TEST_F(NumberStrip, TheResultHidesTheStrip) {
    Build("[1, 2, 3]");
    gm()->onClickButtons("Information");
    // The panel must be open at this point, or finding it hidden after the result would prove
    // nothing.
    ASSERT_EQ(gm()->numberSequencePanel->scale.x, 1);
    gm()->OnReceiveWinnerevent(messages::DecodeWinnerDeclared(Json::parse(R"({"players": []})")));
    StepSeconds(1.9);
    EXPECT_EQ(gm()->ResultScreen->scale.x, 1);
    EXPECT_EQ(gm()->numberSequencePanel->scale.x, 0);
}

TEST_F(NumberStrip, MarkingDimsTheUsedEntriesAndTimesTheCurrentOne) {
    Build("[1, 2, 3, 4, 5]");
    auto& cells = strip()->numberCellList;
    // Index 2 is the current entry and 0 the time already gone from its turn: the entries before
    // it dim, it gets the running ring, and those after it stay untouched.
    strip()->setTimerAndDisableObjectForNumberSequence(2, 0);
    Step(30);
    EXPECT_EQ(Alpha(cells[0]), 100);
    EXPECT_EQ(Alpha(cells[1]), 100);
    EXPECT_EQ(Alpha(cells[2]), 255);
    EXPECT_TRUE(cells[2]->timer->enabled());
    EXPECT_TRUE(cells[2]->cancelTimer.IsRunning());
    // Thirty frames are half a second, so the ring stands near 0.983.
    EXPECT_NEAR(cells[2]->timer->fillAmount, 1 - 0.5f / 30, 0.01);
    EXPECT_FALSE(cells[3]->timer->enabled());
    EXPECT_EQ(Alpha(cells[3]), 255);

    // No frame passes between this call and the checks, so the old ring has to stop and dim within
    // the call itself.
    strip()->setTimerAndDisableObjectForNumberSequence(3, 0);
    EXPECT_FALSE(cells[2]->timer->enabled());
    EXPECT_FALSE(cells[2]->cancelTimer.IsRunning());
    EXPECT_EQ(Alpha(cells[2]), 100);
    EXPECT_TRUE(cells[3]->timer->enabled());

    // Index 9 lies past the five entries: all count as used and no ring runs.
    strip()->setTimerAndDisableObjectForNumberSequence(9, 0);
    for (NumberCell* c : cells) {
        EXPECT_EQ(Alpha(c), 100);
        EXPECT_FALSE(c->timer->enabled());
    }
}

TEST_F(NumberStrip, ShowingAnEntryScrollsItIntoSightWithinTheStrip) {
    Build("[1,2,3,4,5,6,1,2,3,4,5,6,1,2,3,4,5,6,1,2]");
    StepSeconds(0.5);
    ASSERT_EQ(strip()->numberCellList.size(), 20u);
    const float viewport = strip()->scroll()->viewport.w;
    const float pitch = strip()->numberCellList[1]->node()->position.x -
                        strip()->numberCellList[0]->node()->position.x;
    // Showing an entry leaves the one before it in sight, so index 5 scrolls by 4 pitches. The
    // result is held within the strip: 0 and 1 stay at the start, while 19 stops where the
    // twentieth entry meets the right edge. An index of -1 goes to that same end.
    const struct {
        int index;
        float x;
    } cases[] = {
        {0, 0}, {1, 0}, {5, -4 * pitch}, {19, viewport - 20 * pitch}, {-1, viewport - 20 * pitch}};
    for (const auto& c : cases) {
        strip()->showEntry(c.index);
        EXPECT_FLOAT_EQ(strip()->scroll()->ContentPosition().x, c.x) << c.index;
    }
}

TEST_F(NumberStrip, ARingStartedWithTheWholeTurnGoneEmptiesAtOnce) {
    Build("[4]");
    NumberCell* c = strip()->numberCellList[0];
    // The argument is time already gone, here equal to the whole turn. The ring still switches on,
    // then empties and stops its countdown within two frames, but stays enabled until the timers
    // are stopped.
    c->startTimer(30);
    EXPECT_TRUE(c->timer->enabled());
    Step(2);
    EXPECT_EQ(c->timer->fillAmount, 0);
    EXPECT_FALSE(c->cancelTimer.IsRunning());
    strip()->stopAllNumberTimer();
    EXPECT_FALSE(c->timer->enabled());
}

TEST_F(NumberStrip, TheDiceLessTurnShowsNoDie) {
    SeatPlayers(0, {0, 2});
    gs().gameType = GS::GameType::DICELESS;
    mc()->ActivePlayer = 0;
    gs().TturnSeconds = 30;
    mc()->PlayerTurnStart(2);
    mc()->WhenTimerStarted(0, 2);
    EXPECT_FALSE(Panel(2)->diceImage()->enabled());
    EXPECT_TRUE(Panel(2)->timerFill->enabled());
    // The same seat starts a turn again in another game type, which shows that the hidden die is
    // brought back and does not stay off.
    gs().gameType = GS::GameType::ONLINE;
    mc()->PlayerTurnStart(2);
    EXPECT_TRUE(Panel(2)->diceImage()->enabled());
}

TEST_F(NumberStrip, PrizeTooltipsShowWinningAndBonusAndToggleByRank) {
    auto* w = LudoWinningController::Inst;
    ASSERT_NE(w, nullptr);
    w->setThirdTextData(PrizeOf(Json::parse(R"({"winning": 40, "bonus": "10"})")));
    EXPECT_EQ(w->thirdInfoToolTipText->text, "W 40 |  B 10");
    w->setFirstTextData(
        PrizeOf(Json::parse(R"({"winning": "12.5"})")));  // no bonus: left as it was
    EXPECT_EQ(w->firstInfoToopTipText->text, "");
    EXPECT_EQ(w->thirdInfoToolTip->scale.x, 0);
    // The first toggle goes through the button's own callback and the next through a direct call;
    // both work on the same state, so the second closes what the first opened.
    world_->FindNode("ResultScreen")->Find("3")->GetComponent<engine::Button>()->onClick("3");
    EXPECT_EQ(w->thirdInfoToolTip->scale.x, 1);
    w->OnClickButton("3");
    EXPECT_EQ(w->thirdInfoToolTip->scale.x, 0);
    // Neither "5" nor an empty name belongs to a rank, so no tooltip may open.
    w->OnClickButton("5");
    w->OnClickButton("");
    for (auto* tip :
         {w->firstInfoToopTip, w->secondInfoToolTip, w->thirdInfoToolTip, w->forthInfoToolTip})
        EXPECT_EQ(tip->scale.x, 0);
}

}  // namespace
}  // namespace client::testing
