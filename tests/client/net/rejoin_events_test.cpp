// The rejoin: the full rejoin after a new sign-in, the rejoin of a table on screen, the prize
// total, and the background handling that asks for it.

#include <gtest/gtest.h>

#include "client/net/messages/decode.h"
#include "client/table/rejoin_events.h"
#include "client/table/ludo_gs.h"
#include "tests/client/net/table_events_fixture.h"

namespace client::test {
namespace {

class Rejoin : public TableEventsTest {
  protected:
    // The prize total of a rejoin snapshot, as the door reads it.
    static double PrizeTotal(const Json& data) {
        return table_events::PrizeTotal(*messages::DecodeRejoinSnapshot(data).state);
    }
    // A running two-seat table as the server describes it to the own seat 0.
    static Json RejoinData(bool fromPlay, Json players = nullptr) {
        if (players.is_null())
            players = Json::array({Seat(0, {5, 1, 1, 14}, 1, {2, 0, 1, 3}), Json::object(),
                                   Seat(2, {20, 1, 1, 1}, 0, {2, 0, 1, 3}), Json::object()});
        Json d = Snapshot("normal", players);
        d["fromPlay"] = fromPlay;
        d["si"] = 0;
        d["uid"] = "me";
        d["maxSeat"] = 2;
        d["turn"] = 0;
        d["uldv"] = 4;
        d["Timer"] = 20;
        d["tt"] = 30;
        d["leave_players"] = Json::array();
        for (const char* w : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"})
            d[w] = Json{{"bonus", 0}, {"winning", 0}};
        d["firstWinner"]["winning"] = 200;
        return d;
    }
    // The full rejoin as it comes after a new sign-in: the table screen loads, 1 s later the data.
    void FullRejoin(const Json& data) {
        Show("Dashboard");
        gs->isCanRejoin = true;
        gs->isAppPause = true;
        Event("RJT_GTI", data);
        StepSeconds(1.2);
    }
    // A table on screen (seats 0 and 2), paused and back, then the on-screen rejoin.
    void OnScreenRejoin(const Json& data) {
        if (!GameManager::Inst || gm()->ActivePlayerList.empty()) SeatOnline({0, 2});
        Event("UTS", Turn(2, Json::array({Seat(0, {1, 1, 1, 1}, -1), Json::object(),
                                          Seat(2, {1, 1, 1, 1}, -1), Json::object()})));
        world().SetPaused(true);
        world().SetPaused(false);
        ASSERT_TRUE(gs->isAppPause);
        Event("RJT_GTI", data);
    }
};

TEST_F(Rejoin, FullRejoinRebuildsTheTableAndRestoresTheOwnTurn) {
    Json data = RejoinData(false);
    // This status decides the step that is restored: here the player gets the move for the value
    // 4, while the on-screen test, which does not set it, ends at RollDice.
    data["players"][0]["playerStatus"] = "RD";
    FullRejoin(data);
    EXPECT_EQ(world().screenName(), "LudoPlay");
    EXPECT_FALSE(gs->isAppPause);
    EXPECT_FALSE(gs->isCanRejoin);
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_EQ(gs->userinfo.Player_Seat, 0);
    EXPECT_EQ(gs->MaxPlayer, 2);
    EXPECT_EQ(gs->userinfo.Current_Table_ID, "tb-1");
    EXPECT_EQ(Steps(0), (std::vector<int>{5, 1, 1, 14}));
    EXPECT_EQ(Steps(2), (std::vector<int>{20, 1, 1, 1}));
    EXPECT_EQ(mc()->ActivePlayer, 0);
    EXPECT_EQ(mc()->dicenumber, 4);
    // The timer resumes part way: tt 30 less Timer 20 gives a start of 10, while the total stays
    // 30.
    EXPECT_EQ(mc()->timerstart, 10);
    EXPECT_EQ(LudoGS::Inst->totalSecond, 30);
    EXPECT_TRUE(gs->UserTurn);
    EXPECT_TRUE(Panel(0)->dice()->myTurn);
    EXPECT_TRUE(mc()->cancelTimer.IsRunning());
    // "RD": rolled, not moved yet: the move is offered again, without the power choices.
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::PlayerMovement);
    EXPECT_FALSE(Shown(gm()->diceCases));
    EXPECT_EQ(Panel(0)->eventCount, 2);
    EXPECT_EQ(gm()->evenTxt->text, "2x");
    EXPECT_EQ(gm()->oddTxt->text, "0x");
    EXPECT_TRUE(Logged("Reconnect all data set when kill game and rejoin --:: "));
}

TEST_F(Rejoin, FullRejoinWithoutARunningTurn) {
    // The field placed tells whether the tokens are expected on the snapshot's cells or still on
    // 1.
    struct Case {
        const char* what;
        Json change;
        bool placed;
    };
    // Three ways a snapshot can carry no turn to resume. They differ in what is still applied:
    // turn -1 places the tokens but leaves the even count at 0, and an empty tableStatus fills the
    // count but leaves the tokens on 1.
    const Case cases[] = {
        {"Timer 1", Json{{"Timer", 1}}, true},
        {"turn -1", Json{{"turn", -1}}, true},
        {"empty tableStatus", Json{{"tableStatus", ""}}, false},
    };
    for (const Case& c : cases) {
        Json data = RejoinData(false);
        // Replaces whole top-level keys, so each case differs from the valid snapshot in one
        // value.
        data.update(c.change);
        FullRejoin(data);
        EXPECT_FALSE(mc()->cancelTimer.IsRunning()) << c.what;
        EXPECT_FALSE(Panel(0)->dice()->myTurn) << c.what;
        EXPECT_FALSE(Panel(0)->Dice->interactable) << c.what;
        EXPECT_FALSE(gs->isAppPause) << c.what;
        EXPECT_EQ(Panel(0)->eventCount, c.change.contains("turn") ? 0 : 2) << c.what;
        EXPECT_EQ(Steps(0),
                  c.placed ? std::vector<int>({5, 1, 1, 14}) : std::vector<int>({1, 1, 1, 1}))
            << c.what;
    }
}

TEST_F(Rejoin, LeaversAreClearedAndAMissingOwnSeatOnlyResetsTheTurn) {
    Json data = RejoinData(false);
    data["leave_players"] = Json::array({Json{{"si", 2}}});
    FullRejoin(data);
    EXPECT_TRUE(Steps(2).empty());
    EXPECT_EQ(mc()->HomeOfSeat(2)->score->text, "00");
    EXPECT_EQ(gm()->ALLKUKARIS.size(), 4u);

    Json notSeated = RejoinData(false, Json::array({Json::object(), Json::object(),
                                                    Seat(2, {20, 1, 1, 1}), Json::object()}));
    ClearSent();
    FullRejoin(notSeated);
    // Nothing was restored, and the log says so.
    EXPECT_FALSE(Logged("Reconnect all data set when kill game and rejoin"));
    EXPECT_TRUE(Logged("the own seat 0 is not among the table's players"));
    EXPECT_FALSE(gs->isCanRejoin);  // the rejoin is over, own seat or not
    EXPECT_FALSE(gs->isAppPause);
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::None);

    Json bad = RejoinData(false);
    bad["leave_players"] = Json::array({Json{{"si", 11}}});
    FullRejoin(bad);
    EXPECT_TRUE(Logged("RJT_GTI_SET : \"si\" 11 is outside 0..3"));
    EXPECT_FALSE(gs->isAppPause);
    EXPECT_FALSE(gs->isCanRejoin);
}

TEST_F(Rejoin, ABadSnapshotIsRefusedBeforeItChangesAnything) {
    gs->MaxPlayer = 4;
    struct Case {
        const char* what;
        Json change;
    };
    const Case cases[] = {
        {"timer", Json{{"Timer", "soon"}}},
        {"dice", Json{{"uldv", 9}}},
        {"turn time", Json{{"tt", 2147483647}}},
    };
    for (const Case& c : cases) {
        ClearSent();
        Json data = RejoinData(false);
        data.update(c.change);
        FullRejoin(data);
        EXPECT_TRUE(Logged("RJT_GTI_SET : ")) << c.what;
        EXPECT_EQ(gs->userinfo.ID, "me") << c.what;
        EXPECT_EQ(gs->userinfo.Player_Seat, -1) << c.what;
        EXPECT_EQ(gs->MaxPlayer, 4) << c.what;
        EXPECT_FALSE(gs->isAppPause) << c.what;
    }
    Json badToken = RejoinData(false);
    badToken["players"][2]["currentTokenPosition"][1] = "far";
    FullRejoin(badToken);
    EXPECT_EQ(gs->userinfo.Player_Seat, -1);
}

// The signed-in id comes from the sign-in reply only: a snapshot before it, or for another user,
// is refused at the door, and the rejoin it would answer ends (the lobby, off the start-up).
TEST_F(Rejoin, ASnapshotBeforeTheSignInOrForAnotherUserIsRefused) {
    struct Case {
        const char* what;
        const char* signedIn;
        const char* uid;
    };
    const Case cases[] = {{"before the sign-in", "", "me"}, {"another user", "me", "other"}};
    for (const Case& c : cases) {
        Show("SplashScreen");
        gs->userinfo.ID = c.signedIn;
        gs->userinfo.Player_Seat = -1;
        gs->isCanRejoin = true;
        ClearSent();
        Json data = RejoinData(false);
        data["uid"] = c.uid;
        Event("RJT_GTI", data);
        StepSeconds(1.5);
        EXPECT_EQ(gs->userinfo.ID, c.signedIn) << c.what;
        EXPECT_EQ(gs->userinfo.Player_Seat, -1) << c.what;
        EXPECT_FALSE(gs->isCanRejoin) << c.what;
        EXPECT_EQ(world().screenName(), "Dashboard") << c.what;
        EXPECT_TRUE(Logged("RJT_GTI : refused: a snapshot for user")) << c.what;

        gs->userinfo.ID = c.signedIn;
        Json gti =
            Json{{"gameType", "normal"}, {"_id", "tb-9"},           {"maxSeat", 4}, {"si", 1},
                 {"uid", c.uid},         {"players", Json::array()}};
        Event("GTI", gti);
        EXPECT_EQ(gs->userinfo.ID, c.signedIn) << c.what;
        EXPECT_EQ(gs->userinfo.Player_Seat, -1) << c.what;
        EXPECT_NE(gs->gameinfo.tabelId, "tb-9") << c.what;
        EXPECT_TRUE(Logged("Set_GTI_Data : refused")) << c.what;
    }
}

// A snapshot whose header cannot be read ends the rejoin: the turn events after it are shown.
TEST_F(Rejoin, ABadHeaderEndsTheRejoinAndTheTableGoesOn) {
    for (const char* broken : {"no fromPlay", "fromPlay maybe", "no gameType"}) {
        SeatOnline({0, 2});
        gs->isCanRejoin = true;
        ClearSent();
        Json data = RejoinData(false);
        if (std::string(broken) == "no fromPlay") data.erase("fromPlay");
        if (std::string(broken) == "fromPlay maybe") data["fromPlay"] = "maybe";
        if (std::string(broken) == "no gameType") data.erase("gameType");
        Event("RJT_GTI", data);
        EXPECT_FALSE(gs->isCanRejoin) << broken;
        EXPECT_FALSE(gs->isAppPause) << broken;
        EXPECT_TRUE(Logged("RJT_GTI : refused")) << broken;
        Event("UTS", Turn(2, Json::array({Seat(0, {1, 1, 1, 1}), Json::object(),
                                          Seat(2, {1, 1, 1, 1}), Json::object()})));
        EXPECT_TRUE(Logged("Set UTS Data --:: ")) << broken;
        EXPECT_EQ(world().screenName(), "LudoPlay") << broken;
    }
}

// A result that comes during the snapshot's wait, after a move, is shown after the move.
TEST_F(Rejoin, EverythingAfterTheSnapshotWaitsForItInOrder) {
    SeatOnline({0, 2});
    gs->isCanRejoin = true;
    Json data = RejoinData(false);
    data["turn"] = 2;
    Event("RJT_GTI", data);
    Step(5);
    Event("MUK", Json{{"si", 2}, {"kukari", 0}, {"diceValue", 3}, {"score", "22"}});
    Event("WD", Json{{"players", Json::array()}});
    Event("UC", Json{{"coins", 77}});
    EXPECT_FALSE(receiver->isWD);  // held with the move before it
    EXPECT_NE(gs->userinfo.Chips, 77);
    StepSeconds(1.2);
    EXPECT_TRUE(Logged("Rejoin applied: 3 events that came after it follow"));
    EXPECT_TRUE(receiver->isWD);
    EXPECT_EQ(gs->userinfo.Chips, 77);
    // The move was shown on the rebuilt board, before the result.
    StepUntilStill();
    EXPECT_EQ(Steps(2), (std::vector<int>{23, 1, 1, 1}));
}

TEST_F(Rejoin, TheOwnPowerCountsComeFromTheOwnSeatsEntry) {
    // The bot's entry, last in the list, holds zeros; the player's own counts must stay.
    Json players = Json::array({Seat(0, {5, 1, 1, 14}, 0, {2, 0, 1, 3}), Json::object(),
                                Seat(2, {20, 1, 1, 1}, 0, {0, 0, 0, 0}), Json::object()});
    // Both paths must pick the entry by the own seat. Taking the last entry instead would show
    // zeros in all the counts.
    for (bool fromPlay : {false, true}) {
        if (fromPlay)
            OnScreenRejoin(RejoinData(true, players));
        else
            FullRejoin(RejoinData(false, players));
        // The on-screen rejoin finishes on the following frame.
        Step();
        EXPECT_EQ(Panel(0)->eventCount, 2) << fromPlay;
        EXPECT_EQ(Panel(0)->highCount, 1) << fromPlay;
        EXPECT_EQ(Panel(0)->lowCount, 3) << fromPlay;
        EXPECT_EQ(gm()->evenTxt->text, "2x") << fromPlay;
        EXPECT_EQ(gm()->lowTxt->text, "3x") << fromPlay;
    }
}

TEST_F(Rejoin, TurnEventsAfterTheSnapshotFollowItInOrder) {
    SeatOnline({0, 2});
    gs->isCanRejoin = true;  // a sign-in named this table: a snapshot is on its way
    // Before the snapshot: older than it, dropped.
    Event("MUK", Json{{"si", 2}, {"kukari", 1}, {"diceValue", 2}, {"score", "2"}});
    Event("RJT_GTI", RejoinData(false));
    Step(5);
    // During its wait the bot's turn goes on: newer than the snapshot, so shown after it.
    Event("UTS", Turn(2, Json::array({Seat(0, {5, 1, 1, 14}), Json::object(),
                                      Seat(2, {20, 1, 1, 1}), Json::object()})));
    Event("RC", Json{{"si", 2}, {"ak_si", 2}, {"diceValue", 3}});
    Event("MUK", Json{{"si", 2}, {"kukari", 0}, {"diceValue", 3}, {"score", "23"}});
    EXPECT_FALSE(gs->isMUKAnimation);  // held until the snapshot is applied
    StepSeconds(1.2);
    EXPECT_FALSE(gs->isCanRejoin);
    EXPECT_TRUE(Logged("Rejoin applied: 3 events that came after it follow"));
    EXPECT_EQ(mc()->ActivePlayer, 2);  // the snapshot said seat 0; the later turn start, seat 2
    EXPECT_FALSE(gs->UserTurn);
    StepUntilStill();
    EXPECT_EQ(Steps(2), (std::vector<int>{23, 1, 1, 1}));
    EXPECT_EQ(Steps(0), (std::vector<int>{5, 1, 1, 14}));
    EXPECT_EQ(BoardDisagreement(), "");
}

TEST_F(Rejoin, OnScreenRejoinBringsTheBoardTurnAndCountsUpToDate) {
    Json data = RejoinData(true);
    // The two seats cover both cases: 2 overwrites the panel's turnCount, while -1 leaves the 1
    // set below as it is.
    data["players"][0]["timeOutCount"] = 2;
    data["players"][2]["timeOutCount"] = -1;
    // Seated here rather than in OnScreenRejoin, because the panel's count must be set before the
    // rejoin; the helper then keeps this table.
    SeatOnline({0, 2});
    Panel(2)->turnCount = 1;
    if (!gm()->entryFeeText)  // the screen's text for the prize total
        gm()->entryFeeText =
            world().screenRoot().AddChild("entryFeeText")->AddComponent<engine::Text>();
    OnScreenRejoin(data);
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_TRUE(gs->isAppPause);  // until the next frame
    Step();
    EXPECT_FALSE(gs->isAppPause);
    EXPECT_FALSE(gs->isCanRejoin);
    EXPECT_EQ(Steps(0), (std::vector<int>{5, 1, 1, 14}));
    EXPECT_EQ(Steps(2), (std::vector<int>{20, 1, 1, 1}));
    EXPECT_EQ(mc()->ActivePlayer, 0);
    EXPECT_EQ(mc()->gamePlaystep, GamePlay::RollDice);
    EXPECT_TRUE(Panel(0)->Dice->interactable);
    EXPECT_EQ(Panel(0)->turnCount, 2);
    EXPECT_EQ(Panel(2)->turnCount, 1);  // "-1" keeps it
    EXPECT_EQ(mc()->HomeOfSeat(2)->score->text, "20");
    // The first winner's 200 plus zeros for the rest, shown without decimals.
    EXPECT_EQ(gm()->entryFeeText->text, "200");
    EXPECT_DOUBLE_EQ(gs->userinfo.totalPrizeAmount, 200);
    EXPECT_TRUE(Logged("Reconnect data when game come from pause --:: "));
}

TEST_F(Rejoin, OnScreenRejoinForAnotherSeatsTurnAndItsFailure) {
    Json data = RejoinData(true);
    // With another seat on turn the timer runs and that seat's die is marked as having the turn,
    // but neither die may be tapped.
    data["turn"] = 2;
    OnScreenRejoin(data);
    Step();
    EXPECT_FALSE(gs->UserTurn);
    EXPECT_FALSE(Panel(0)->Dice->interactable);
    EXPECT_TRUE(Panel(2)->dice()->myTurn);
    EXPECT_FALSE(Panel(2)->Dice->interactable);
    EXPECT_TRUE(mc()->cancelTimer.IsRunning());

    Json bad = RejoinData(true);
    // Without tt the handler fails part way. The overlay stays, but isAppPause must still clear on
    // the next frame.
    bad.erase("tt");
    OnScreenRejoin(bad);
    EXPECT_TRUE(Logged("setReconnect_RJTGTI_WhenReconnectFromPlaying : "));
    EXPECT_TRUE(loading->IsOpen());  // a failure before the end keeps the overlay
    Step();
    EXPECT_FALSE(gs->isAppPause);
}

TEST_F(Rejoin, PrizeTotalIsRoundedToTwoDecimals) {
    Json data = RejoinData(true);
    data["firstWinner"] = Json{{"bonus", 10.5}, {"winning", "20.25"}};
    EXPECT_DOUBLE_EQ(PrizeTotal(data), 30.75);
    EXPECT_EQ(table_events::PrizeText(PrizeTotal(data)), "30.75");
    data["firstWinner"] = Json{{"bonus", 0.333}, {"winning", 0.333}};
    EXPECT_DOUBLE_EQ(PrizeTotal(data), 0.67);
    EXPECT_EQ(table_events::PrizeText(0.67), "0.67");
    data.erase("fourthWinner");
    EXPECT_THROW(PrizeTotal(data), ServerValueError);
}

TEST_F(Rejoin, BackgroundAndBackOnEachScreen) {
    struct Case {
        const char* screen;
        bool payment;
        const char* killAfterPause;
        bool asksTheServer;
    };
    // Pausing stores KILL as "true" on the plain Dashboard but not during a payment or on a table.
    // Of these screens only LudoPlay asks the server for a rejoin on return.
    const Case cases[] = {
        {"Dashboard", false, "true", false},
        {"Dashboard", true, "false", false},
        {"LudoPlay", false, "false", true},
        {"LudoPlayDiceLess", false, "false", false},
    };
    for (const Case& c : cases) {
        Show(c.screen);
        loading->CloseLoadingScreen();  // the board's own "Please wait.." of its start
        // Each case starts from the same state, so what is checked comes from its own pause and
        // return.
        prefs().SetString("KILL", "false");
        gs->isPaymentRun = c.payment;
        gs->isAppPause = false;
        gs->isMUKReceive = false;
        // Cleared after the screen is shown, so that the count below covers only what the pause
        // and return send.
        ClearSent();
        world().SetPaused(true);
        EXPECT_EQ(prefs().GetString("KILL"), c.killAfterPause) << c.screen;
        world().SetPaused(false);
        EXPECT_EQ(prefs().GetString("KILL"), "false") << c.screen;
        EXPECT_EQ(loading->IsOpen(), c.asksTheServer) << c.screen;
        EXPECT_EQ(gs->isAppPause, c.asksTheServer) << c.screen;
        EXPECT_EQ(gs->isMUKReceive, c.asksTheServer) << c.screen;
        const std::vector<Json> sent = Sent();
        // Must be fatal, because sent[0] is read below.
        ASSERT_EQ(sent.size(), c.asksTheServer ? 1u : 0u) << c.screen;
        if (c.asksTheServer) {
            EXPECT_EQ(sent[0]["en"], "RJT");
            EXPECT_EQ(sent[0]["data"]["_id"], "me");
            EXPECT_EQ(sent[0]["data"]["fromPlay"], true);
            EXPECT_EQ(loading->text->text, "Reconnecting..");
        }
    }
    // Back on the start-up screen the stored flag stays as it was.
    Show("SplashScreen");
    // A return on the other screens ends with "false", so a "true" that survives shows the flag
    // was not touched.
    prefs().SetString("KILL", "true");
    world().SetPaused(false);
    EXPECT_EQ(prefs().GetString("KILL"), "true");
}

TEST_F(Rejoin, BackOnTheTableLandsTheRunningMoveAndDropsTurnEvents) {
    SeatOnline({0, 2});
    Event("UTS", Turn(2, Json::array({Seat(0, {1, 1, 1, 1}), Json::object(), Seat(2, {1, 1, 1, 1}),
                                      Json::object()})));
    Event("MUK", Json{{"si", 2}, {"kukari", 0}, {"diceValue", 5}, {"score", "5"}});
    // A few frames in, the token is still between cells, which the ASSERT confirms before the
    // pause.
    Step(3);
    ASSERT_TRUE(gs->moveMentAnim.IsRunning());
    world().SetPaused(true);
    world().SetPaused(false);
    // The move lands on its square at once; the rejoin's snapshot follows from there.
    EXPECT_FALSE(gs->moveMentAnim.IsRunning());
    EXPECT_FALSE(gs->isMUKAnimation);
    const int stepped = Steps(2)[0];
    // From cell 1 a move of 5 ends on 6, even though the animation was cut short.
    EXPECT_EQ(stepped, 6);
    Event("UTS", Turn(0, Json::array()));
    Event("MUK", Json{{"si", 2}, {"kukari", 1}, {"diceValue", 5}, {"score", "5"}});
    // Gives a wrongly accepted event time to show: token 1 would leave cell 1 and the turn would
    // pass to seat 0.
    Step(60);
    EXPECT_EQ(mc()->ActivePlayer, 2);  // dropped while the rejoin is pending
    EXPECT_EQ(Steps(2)[1], 1);
    EXPECT_EQ(Steps(2)[0], stepped);
}

}  // namespace
}  // namespace client::test
