// The dice-less table: its snapshot loads its screen and fills the number strip, each turn start
// marks the current value and offers the own move with it, and a rejoin brings the table back on
// the dice-less screen. The prize tooltips follow the result and the rejoin.

#include <gtest/gtest.h>

#include "client/table/rejoin_events.h"
#include "client/table/ludo_winning_controller.h"
#include "client/table/number_cell.h"
#include "client/table/number_cell_controller.h"
#include "tests/client/net/table_events_fixture.h"

namespace client::test {
namespace {

class DiceLess : public TableEventsTest {
  protected:
    static Json Sequence() { return Json::parse(R"([3, "5", 6, 1, 2, 4])"); }
    static Json DiceLessSnapshot(Json players) {
        Json d = Snapshot("diceLess", std::move(players));
        d["numberSequence"] = Sequence();
        d["sequenceIndex"] = -1;
        return d;
    }
    static Json TwoSeats(std::vector<int> own = {1, 1, 1, 1},
                         std::vector<int> other = {1, 1, 1, 1}) {
        return Json::array({Seat(0, own), Json::object(), Seat(2, other), Json::object()});
    }
    static Json DiceLessTurn(int si, int index, Json tbData) {
        Json d =
            Turn(si, std::move(tbData),
                 Sequence()[index].is_string() ? std::stoi(Sequence()[index].get<std::string>())
                                               : Sequence()[index].get<int>());
        d["sequenceIndex"] = index;
        return d;
    }
    // Seated at a dice-less table from the lobby, the way the server's messages come.
    void SitDown() {
        Show("Dashboard");
        gs->gameType = GS::GameType::DICELESS;
        gs->userinfo.Player_Seat = 0;
        Event("TAD", DiceLessSnapshot(
                         Json::array({Player(0), Json::object(), Player(2), Json::object()})));
        StepSeconds(1);
    }
    NumberCellController* strip() const { return NumberCellController::Inst; }
    // The value shown in a seat panel's slot, where a die would lie.
    std::string SlotValue(int seat) const {
        return Panel(seat)->innerBg->node()->Find("turnValue")->GetComponent<engine::Text>()->text;
    }
    // A token the player may tap: movable and enlarged.
    static bool Ringed(const LudoPlayer* t) { return t->movement_able && t->node()->scale.x > 1; }
    std::vector<std::string> StripTexts() const {
        std::vector<std::string> out;
        for (NumberCell* c : strip()->numberCellList) out.push_back(c->diceNumber->text);
        return out;
    }
    // Per entry: 'd' dimmed, 'T' its ring running, '.' untouched.
    std::string StripLook() const {
        std::string out;
        for (NumberCell* c : strip()->numberCellList) {
            const bool dim = c->node()->GetComponent<engine::Image>()->color.a == 100;
            out += c->cancelTimer.IsRunning() ? 'T' : dim ? 'd' : '.';
        }
        return out;
    }
};

TEST_F(DiceLess, TheSnapshotLoadsTheDiceLessScreenAndFillsTheStrip) {
    SitDown();
    EXPECT_EQ(world().screenName(), "LudoPlayDiceLess");
    ASSERT_NE(strip(), nullptr);
    EXPECT_EQ(StripTexts(), (std::vector<std::string>{"3", "5", "6", "1", "2", "4"}));
    EXPECT_EQ(StripLook(), "......");
    EXPECT_TRUE(Shown(gm()->numberSequencePanel)) << "the values in sight from the start";
    EXPECT_EQ(Steps(0), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(Steps(2), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_FALSE(loading->IsOpen());
    // A later snapshot on the screen itself is applied at once, and the same sequence is kept.
    NumberCell* first = strip()->numberCellList[0];
    Event("TAD", DiceLessSnapshot(
                     Json::array({Player(0, "7"), Json::object(), Player(2), Json::object()})));
    EXPECT_EQ(mc()->HomeOfSeat(0)->score->text, "7");
    EXPECT_EQ(strip()->numberCellList[0], first);
}

TEST_F(DiceLess, EachTurnStartMarksItsValueAndTheOwnTurnMovesByIt) {
    SitDown();
    ClearSent();
    Event("UTS", DiceLessTurn(2, 0, TwoSeats()));
    EXPECT_EQ(StripLook(), "T.....");
    EXPECT_EQ(mc()->dicenumber, 3);
    EXPECT_EQ(SlotValue(2), "3");
    EXPECT_EQ(SlotValue(0), "");
    Event("MUK", Json{{"si", 2}, {"kukari", 0}, {"diceValue", 3}, {"score", "3"}});
    EXPECT_TRUE(gs->isMUKAnimation) << "the bot's move is shown on the dice-less screen";
    EXPECT_EQ(StripLook(), "......") << "the used value's ring stops with its move";
    StepUntilStill();
    EXPECT_EQ(Steps(2), (std::vector<int>{4, 1, 1, 1}));

    // The own turn with all four tokens on 1: the value ("5", sent as a string) moves token 1
    // without a tap, once the turn's timer runs; no die is offered.
    Event("UTS", DiceLessTurn(0, 1, TwoSeats({1, 1, 1, 1}, {4, 1, 1, 1})));
    EXPECT_EQ(StripLook(), "dT....");
    EXPECT_EQ(mc()->dicenumber, 5);
    EXPECT_EQ(SlotValue(0), "5");
    EXPECT_EQ(SlotValue(2), "");
    EXPECT_FALSE(Panel(0)->Dice->interactable);
    EXPECT_FALSE(Shown(Panel(0)->diceObject));
    StepSeconds(0.7);
    EXPECT_FALSE(table_services::Traced("MUK")) << "a beat before the move goes by itself";
    StepSeconds(0.2);
    EXPECT_TRUE(table_services::Traced("MUK 1 false"));
    const std::vector<Json> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["data"]["diceValue"], 5);

    // Two tokens on different cells: they are ringed and the tap picks one, by the value 6.
    table_services::ClearTrace();
    Event("UTS", DiceLessTurn(0, 2, TwoSeats({6, 1, 1, 1}, {4, 1, 1, 1})));
    StepSeconds(1);
    EXPECT_EQ(StripLook(), "ddT...");
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PlayerMovement);
    EXPECT_FALSE(table_services::Traced("MUK"));
    EXPECT_TRUE(Ringed(Token(0, 1)));
    EXPECT_TRUE(Ringed(Token(0, 2)));
    Token(0, 2)->ClickOnPlayer("");
    EXPECT_TRUE(table_services::Traced("MUK 2 false"));
    EXPECT_EQ(Sent().back()["data"]["diceValue"], 6);

    // A value no token can use (every token home) offers nothing; the next turn start dims it.
    table_services::ClearTrace();
    Event("UTS", DiceLessTurn(0, 3, TwoSeats({57, 57, 57, 57}, {4, 1, 1, 1})));
    StepSeconds(1);
    EXPECT_FALSE(table_services::Traced("MUK"));
    Event("UTS", DiceLessTurn(2, 4, TwoSeats({57, 57, 57, 57}, {4, 1, 1, 1})));
    EXPECT_EQ(StripLook(), "ddddT.");
}

TEST_F(DiceLess, AnOwnTurnOvertakenByTheNextTurnStartIsNotPlayed) {
    SitDown();
    Event("UTS", DiceLessTurn(0, 0, TwoSeats()));
    Event("UTS", DiceLessTurn(2, 1, TwoSeats()));  // before the first turn's move was offered
    StepSeconds(1);
    EXPECT_FALSE(table_services::Traced("MUK"));
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::None);
}

TEST_F(DiceLess, TheRejoinLoadsTheDiceLessScreenWithStripTurnAndPrizes) {
    Show("Dashboard");
    Json data = DiceLessSnapshot(TwoSeats({5, 9, 1, 1}, {20, 1, 1, 1}));
    data["players"][0]["playerStatus"] = "RD";
    data["fromPlay"] = false;
    data["si"] = 0;
    data["uid"] = "me";
    data["maxSeat"] = 2;
    data["turn"] = 0;
    data["uldv"] = 6;
    data["Timer"] = 20;
    data["tt"] = 30;
    data["leave_players"] = Json::array();
    data["firstWinner"] = Json{{"bonus", 0}, {"winning", 20}};
    data["secondWinner"] = Json{{"bonus", 0}, {"winning", 0}};
    data["sequenceIndex"] = 2;
    gs->isCanRejoin = true;
    gs->isAppPause = true;
    Event("RJT_GTI", data);
    Step();
    EXPECT_EQ(world().screenName(), "LudoPlayDiceLess");
    StepSeconds(2);
    EXPECT_FALSE(gs->isAppPause);
    EXPECT_FALSE(gs->isCanRejoin);
    EXPECT_EQ(Steps(0), (std::vector<int>{5, 9, 1, 1}));
    EXPECT_EQ(StripTexts().size(), 6u);
    EXPECT_EQ(StripLook(), "ddT...");
    // The ring of the current value started with the turn's 10 s already gone.
    EXPECT_NEAR(strip()->numberCellList[2]->timer->fillAmount, 1 - 11.0f / 29, 0.05);
    // The own turn's value (6) is offered: two tokens on different cells are ringed.
    EXPECT_EQ(mc()->dicenumber, 6);
    EXPECT_EQ(SlotValue(0), "6");
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PlayerMovement);
    EXPECT_TRUE(Ringed(Token(0, 1)));
    EXPECT_TRUE(Ringed(Token(0, 2)));
    EXPECT_FALSE(Panel(0)->Dice->interactable);
    auto* w = LudoWinningController::Inst;
    EXPECT_EQ(w->firstInfoToopTipText->text, "W 20 |  B 0");
    EXPECT_EQ(w->secondInfoToolTipText->text, "W 0 |  B 0");
    EXPECT_EQ(w->thirdInfoToolTipText->text, "") << "a rank the payload does not carry";

    // The result fills the tooltips it carries.
    Event("WD",
          Json{{"players", Json::array()}, {"firstWinner", {{"bonus", "5"}, {"winning", "40"}}}});
    EXPECT_EQ(w->firstInfoToopTipText->text, "W 40 |  B 5");
    EXPECT_EQ(w->secondInfoToolTipText->text, "W 0 |  B 0");
}

TEST_F(DiceLess, TheRefreshOnTheTableKeepsTheStripAndOffersTheRunningMoveAgain) {
    SitDown();
    Event("UTS", DiceLessTurn(2, 0, TwoSeats()));
    NumberCell* first = strip()->numberCellList[0];
    Json data = DiceLessSnapshot(TwoSeats({6, 1, 1, 1}, {4, 1, 1, 1}));
    data["fromPlay"] = true;
    data["turn"] = 0;
    data["uldv"] = 5;
    data["Timer"] = 25;
    data["tt"] = 30;
    data["leave_players"] = Json::array();
    for (const char* w : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"})
        data[w] = Json{{"bonus", 0}, {"winning", 0}};
    data["sequenceIndex"] = 1;
    gm()->onClickButtons("refresh");
    Event("RJT_GTI", data);
    StepSeconds(1);
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_EQ(strip()->numberCellList[0], first) << "the same sequence is not built again";
    EXPECT_EQ(StripLook(), "dT....");
    EXPECT_EQ(Steps(0), (std::vector<int>{6, 1, 1, 1}));
    EXPECT_EQ(SlotValue(0), "5");
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PlayerMovement);
    EXPECT_TRUE(Ringed(Token(0, 1)));
}

}  // namespace
}  // namespace client::test
