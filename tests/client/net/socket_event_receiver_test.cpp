// The response dispatcher: filters, the inline handlers and their routing.

#include <gtest/gtest.h>

#include "client/net/routes.h"
#include "tests/client/net/client_fixture.h"

namespace client::test {
namespace {

// Feeds server messages to the response dispatcher and checks what each one leaves behind: values
// in the global state, stored preferences, requests sent back, the screen, or a log line of the
// component it was routed to. Whether a table event gets through depends on the pause flag, the
// current screen and the two rejoin flags, so tests set these before they call Receive. SetUp
// signs in "u-1" on seat 0, which makes "si" 0 the own seat. Effects that need frames, such as
// screen switches, are read only after Settle or a step.
class Dispatcher : public ClientFixture {
  protected:
    void SetUp() override {
        ClientFixture::SetUp();
        gs->userinfo.ID = "u-1";
        gs->userinfo.Player_Seat = 0;
    }
    // Loads the screen at once, without the switch routine, and drops the requests sent so far.
    // The case loops call it first, so that what they look for comes from their own messages.
    void Show(const std::string& screen) {
        world().LoadScreenNow(screen);
        ClearSent();
    }
    // Lets the screen switch routine (a frame, then 0.1 s) finish.
    void Settle() { StepSeconds(0.5); }
};

// Where a routed event that reaches a component shows while that component is not on the screen.
constexpr const char* kResetTurn = "LudoMatchController.RESET_turn";
constexpr const char* kRcSet = "SocketEventReceiver.RC_Set_Data";
// The drop itself is the proof of delivery: the line appears only if the event got as far as the
// table screen.
constexpr const char* kKukDropped = "KUK dropped: the move it belongs to is not shown";
constexpr const char* kGtiSet = "SocketEventReceiver.Set_GTI_Data";

TEST_F(Dispatcher, WhilePausedOnlyTheRejoinEventsAreHandled) {
    Show("LudoPlay");
    gs->isAppPause = true;
    // Set so that the turn start below would show if it were handled, since handling it clears
    // this flag. The balance of 10 does the same for the "UC" with 99 coins.
    gs->isMUKReceive = true;
    gs->userinfo.Chips = 10;

    Receive(R"({"en":"UTS","data":{"si":0}})");
    Receive(R"({"en":"MUK","data":{"si":0}})");
    Receive(R"({"en":"GTI","data":{}})");
    Receive(R"({"en":"UC","data":{"coins":99}})");
    Receive(R"({"en":"PSCO","data":{}})");
    EXPECT_TRUE(gs->isMUKReceive);
    EXPECT_EQ(gs->userinfo.Chips, 10);
    EXPECT_FALSE(Logged(kResetTurn));
    EXPECT_FALSE(Logged(kGtiSet));
    // A screen switch finishes only after a frame and 0.1 s; reading the name without waiting
    // would miss one that had been started.
    Settle();
    EXPECT_EQ(world().screenName(), "LudoPlay");

    Receive(R"({"en":"HB","data":{}})");
    Receive(R"({"en":"WD","data":{"players":[]}})");
    EXPECT_TRUE(receiver->isWD);
    Receive(R"({"en":"LT","data":{"si":2}})");
    EXPECT_TRUE(Logged("LudoMatchController.RemovePlayerWhenDisconnect"));
    // The game type is taken over as the message arrives, before the rejoin routine has run.
    Receive(R"({"en":"RJT_GTI","data":{"fromPlay":true,"gameType":"private"}})");
    EXPECT_EQ(gs->gameType, GS::GameType::PLAYWITHFRIENDS);
    Step(2);  // the rejoin (of a bare payload) ends; what came after it is held until then
    Receive(R"({"en":"SP","data":{"tbid":"t-1","_id":"u-1","ult":"guest","un":"Ann","pp":"",)"
            R"("coins":50,"gameType":"private"}})");
    EXPECT_EQ(gs->userinfo.Name, "Ann");
    Receive(R"({"en":"RJTN","data":{}})");
    EXPECT_FALSE(gs->isAppPause);

    // Asks the filter directly, which also covers "TAD" and "IC", events that were not sent above.
    for (const char* en : {"HB", "SP", "RJT_GTI", "LT", "WD", "RJTN"})
        EXPECT_TRUE(SocketEventReceiver::HandledWhilePaused(en)) << en;
    for (const char* en : {"UTS", "MUK", "GTI", "TAD", "UC", "IC"})
        EXPECT_FALSE(SocketEventReceiver::HandledWhilePaused(en)) << en;
}

TEST_F(Dispatcher, TableEventsFollowTheScreenAndTheRejoinFlags) {
    struct Case {
        const char* en;
        const char* screen;
        bool canRejoin;
        bool mukReceive;
        // The log text that shows the event reached its handler; "handled" says whether it is
        // expected.
        const char* marker;
        bool handled;
    };
    // A "MUK" needs a table screen and both flags off. An "RC" needs the table with dice and no
    // pending rejoin, so "LudoPlayDiceLess" does not take it.
    const Case cases[] = {
        {"MUK", "LudoPlay", false, false, kResetTurn, true},
        {"MUK", "LudoPlayDiceLess", false, false, kResetTurn, true},
        {"MUK", "LudoPlayDiceLess", false, true, kResetTurn, false},
        {"MUK", "Dashboard", false, false, kResetTurn, false},
        {"MUK", "LudoPlay", true, false, kResetTurn, false},
        {"MUK", "LudoPlay", false, true, kResetTurn, false},
        {"RC", "LudoPlay", false, false, kRcSet, true},
        {"RC", "LudoPlayDiceLess", false, false, kRcSet, false},
        {"RC", "LudoPlay", true, false, kRcSet, false},
        // A "KUK" reaches the table screens, where it is dropped without a shown "MUK".
        {"KUK", "LudoPlay", false, false, kKukDropped, true},
        {"KUK", "LudoPlayDiceLess", false, false, kKukDropped, true},
        {"KUK", "Dashboard", false, false, kKukDropped, false},
        {"TUT", "LudoPlayDiceLess", false, false, kResetTurn, true},
        {"TUT", "Dashboard", false, false, kResetTurn, false},
    };
    for (const Case& c : cases) {
        Show(c.screen);
        // Both flags live in the global state and outlast a case, so each case sets both, even to
        // false.
        gs->isCanRejoin = c.canRejoin;
        gs->isMUKReceive = c.mukReceive;
        Receive(std::string(R"({"en":")") + c.en +
                R"(","data":{"si":1,"timeOutCount":1,"kukari":0}})");
        EXPECT_EQ(Logged(c.marker), c.handled) << c.en << " on " << c.screen;
    }
}

TEST_F(Dispatcher, TurnStartClearsTheMoveBlockOnBothTableScreensUnlessRejoining) {
    for (const char* screen : {"LudoPlay", "LudoPlayDiceLess"}) {
        Show(screen);
        gs->isCanRejoin = false;
        gs->isMUKReceive = true;
        Receive(R"({"en":"UTS","data":{"si":0}})");
        EXPECT_FALSE(gs->isMUKReceive) << screen;
    }
    // The dice-less table is still on screen from the loop, so the pending rejoin is the only
    // difference from the round before.
    gs->isCanRejoin = true;
    gs->isMUKReceive = true;
    Receive(R"({"en":"UTS","data":{"si":0}})");
    EXPECT_TRUE(gs->isMUKReceive);
}

TEST_F(Dispatcher, SignUpReplyWithoutTableGoesToTheLobby) {
    // The coins come as text on purpose: "1500.5" must be read as the number 1500.5. The reply
    // also has no "gameType", which is accepted when it names no table.
    Receive(R"({"en":"SP","data":{"tbid":"","_id":"u-9","ult":"guest","un":"Guest123",)"
            R"("pp":"http://h/p.png","coins":"1500.5"}})");
    EXPECT_EQ(gs->userinfo.ID, "u-9");
    EXPECT_EQ(gs->userinfo.Ult, "guest");
    EXPECT_EQ(gs->userinfo.Name, "Guest123");
    EXPECT_EQ(gs->userinfo.PicUrl, "http://h/p.png");
    EXPECT_DOUBLE_EQ(gs->userinfo.Chips, 1500.5);
    // SetUp put the player on seat 0; -1 means no seat.
    EXPECT_EQ(gs->userinfo.Player_Seat, -1);
    EXPECT_EQ(prefs().GetString("UID"), "u-9");
    EXPECT_EQ(prefs().GetString("ULT"), "guest");
    EXPECT_FALSE(gs->isCanRejoin);
    EXPECT_TRUE(SentNames().empty());
    // The lobby loads at the end of the frame that handled the reply: no pause after it.
    Step();
    EXPECT_EQ(world().screenName(), "Dashboard");
}

TEST_F(Dispatcher, SignUpReplyStoresAnIssuedAccountTokenAndKeepsItOtherwise) {
    Receive(R"({"en":"SP","data":{"tbid":"","_id":"u-9","ult":"guest","un":"G","pp":"",)"
            R"("coins":1,"gameType":"","at":"tok-9"}})");
    EXPECT_EQ(prefs().GetString("UAT"), "tok-9");
    // This reply has no "at". It must not erase the stored token, because later sign-up requests
    // for a named account send it along.
    Receive(R"({"en":"SP","data":{"tbid":"","_id":"u-9","ult":"guest","un":"G","pp":"",)"
            R"("coins":1,"gameType":""}})");
    EXPECT_EQ(prefs().GetString("UAT"), "tok-9");
}

TEST_F(Dispatcher, RefusedSignInKeepsTheStoredAccountAndShowsTheMessage) {
    prefs().SetString("UID", "u-1");
    prefs().SetString("ULT", "guest");
    prefs().SetString("UAT", "tok-1");
    gs->userinfo.ID = "u-1";
    // A refusal carries "err" and "msg" but no account fields. All stored values were set
    // beforehand, so overwriting or clearing one of them would show.
    Receive(R"({"en":"SP","data":{"err":"token","msg":"Sign-in refused"}})");
    EXPECT_EQ(prefs().GetString("UID"), "u-1");
    EXPECT_EQ(prefs().GetString("ULT"), "guest");
    EXPECT_EQ(prefs().GetString("UAT"), "tok-1");
    EXPECT_EQ(gs->userinfo.ID, "u-1");
    EXPECT_TRUE(Logged("AlertPopUP.OnReceiveAlertMessage"));
    // Gives a wrongly started switch to the lobby time to finish; a refused player stays on the
    // start-up screen.
    Settle();
    EXPECT_EQ(world().screenName(), "SplashScreen");
}

TEST_F(Dispatcher, SignUpReplyWithTableRejoinsWithoutChangingTheScreen) {
    // Starts from another type so that the change to ONLINE is visible. The change has to come
    // before the request is built, because the request takes its "gameType" from the global state.
    gs->gameType = GS::GameType::DICELESS;
    Receive(R"({"en":"SP","data":{"tbid":"t-5","_id":"u-9","ult":"guest","un":"G","pp":"",)"
            R"("coins":10,"gameType":"normal"}})");
    EXPECT_TRUE(gs->isCanRejoin);
    EXPECT_EQ(gs->userinfo.Current_Table_ID, "t-5");
    EXPECT_EQ(gs->userinfo.Game_Type, "normal");
    EXPECT_EQ(gs->gameType, GS::GameType::ONLINE);
    ASSERT_EQ(Sent().size(), 1u);
    // "fromPlay" false asks for the full rejoin. The table screen is loaded only when the snapshot
    // arrives, so the screen does not change here.
    EXPECT_EQ(Sent()[0].dump(),
              R"({"en":"RJT","data":{"_id":"u-9","gameType":"normal","fromPlay":false}})");
    Settle();
    EXPECT_EQ(world().screenName(), "SplashScreen");
}

TEST_F(Dispatcher, SignUpReplyWithPrivateTableKeepsTheGameTypeItHad) {
    gs->gameType = GS::GameType::PLAYWITHFRIENDS;
    Receive(R"({"en":"SP","data":{"tbid":"t-6","_id":"u-9","ult":"guest","un":"G","pp":"",)"
            R"("coins":10,"gameType":"private"}})");
    EXPECT_EQ(gs->gameType, GS::GameType::PLAYWITHFRIENDS);
    ASSERT_EQ(Sent().size(), 1u);
    // The kept type is also what the request reports: PLAYWITHFRIENDS goes out as "private".
    EXPECT_EQ(Sent()[0]["data"]["gameType"], "private");
}

TEST_F(Dispatcher, RejoinWithoutTableGoesToTheLobbyUnlessAWinnerWasDeclared) {
    Show("LudoPlay");
    gs->isAppPause = true;
    loading->OpenLoadingScreen("Reconnecting..");
    Receive(R"({"en":"RJTN","data":{}})");
    EXPECT_FALSE(gs->isAppPause);
    EXPECT_FALSE(loading->IsOpen());
    Settle();
    EXPECT_EQ(world().screenName(), "Dashboard");

    Show("LudoPlay");
    // The declared result sets isWD, and that is what keeps the following "RJTN" from leaving the
    // table. The order of the two messages matters.
    Receive(R"({"en":"WD","data":{"players":[]}})");
    Receive(R"({"en":"RJTN","data":{}})");
    Settle();
    EXPECT_EQ(world().screenName(), "LudoPlay");  // the result panel stays
}

// However the rejoin asked for by a sign-in reply ends, the next game's turns are played.
TEST_F(Dispatcher, EveryEndOfARejoinLetsTheNextTurnsThrough) {
    // A reply that names a table sets isCanRejoin, which holds back turn starts, rolls and moves.
    // An ending that left it set would block the next game as well.
    const std::string signInAtTable =
        R"({"en":"SP","data":{"tbid":"t-1","_id":"u-1","ult":"guest","un":"A","pp":"",)"
        R"("coins":10,"gameType":"normal"}})";
    struct Case {
        const char* what;
        std::string ending;
        // Seconds to step until the ending is complete: the full rejoin waits 1 s before it
        // applies its data and so needs 1.2, while the on-screen one is over within a few frames.
        double wait;
    };
    // The two snapshots are bare on purpose, so their rejoin fails; a failure has to clear the
    // flag just as a normal end does.
    const Case cases[] = {
        {"the table is gone", R"({"en":"RJTN","data":{}})", 0.5},
        {"the full rejoin fails",
         R"({"en":"RJT_GTI","data":{"fromPlay":false,"gameType":"normal"}})", 1.2},
        {"the on-screen rejoin fails",
         R"({"en":"RJT_GTI","data":{"fromPlay":true,"gameType":"normal"}})", 0.1},
        {"a later sign-in names no table",
         R"({"en":"SP","data":{"tbid":"","_id":"u-1","ult":"guest","un":"A","pp":"","coins":10}})",
         0.5},
    };
    for (const Case& c : cases) {
        Show("Dashboard");
        Receive(signInAtTable);
        // Without this, a sign-in that never set the flag would let every ending pass.
        ASSERT_TRUE(gs->isCanRejoin) << c.what;
        Receive(c.ending);
        StepSeconds(c.wait);
        EXPECT_FALSE(gs->isCanRejoin) << c.what;

        // A new table's turn start, roll and move are handled.
        Show("LudoPlay");
        // A move is dropped while this flag is set, so the turn start must clear it before the
        // "MUK" below can be handled. The three events are sent in the order of a real turn.
        gs->isMUKReceive = true;
        Receive(R"({"en":"UTS","data":{"si":0}})");
        EXPECT_FALSE(gs->isMUKReceive) << c.what;
        Receive(R"({"en":"RC","data":{"si":0}})");
        EXPECT_TRUE(Logged(kRcSet)) << c.what;
        Receive(R"({"en":"MUK","data":{"si":0}})");
        EXPECT_TRUE(Logged(kResetTurn)) << c.what;
    }
}

TEST_F(Dispatcher, ANullOrMissingTableIdIsNoTable) {
    // First the key is present with null, then it is absent altogether.
    for (const char* tbid : {R"("tbid":null,)", ""}) {
        // Cleared in each round, or the "u-7" left by the first would satisfy the check in the
        // second.
        gs->userinfo.ID.clear();
        Show("SplashScreen");
        Receive(std::string(R"({"en":"SP","data":{)") + tbid +
                R"("_id":"u-7","ult":"guest","un":"A","pp":"","coins":10,"gameType":"normal"}})");
        EXPECT_EQ(gs->userinfo.ID, "u-7") << tbid;
        EXPECT_FALSE(gs->isCanRejoin);
        EXPECT_TRUE(SentNames().empty());
        // A null must not be turned into the text "null" and stored as if it were a table id.
        EXPECT_NE(gs->userinfo.Current_Table_ID, "null");
        Settle();
        EXPECT_EQ(world().screenName(), "Dashboard") << tbid;
    }
}

// The server comes back while the player plays offline: a game on the device goes on, the lobby
// comes back with its online games, and a toast says so.
TEST_F(Dispatcher, TheServerBackDuringAnOfflineGameKeepsTheGame) {
    const char* sp = R"({"en":"SP","data":{"tbid":"","_id":"u-1","ult":"guest","un":"A",)"
                     R"("pp":"","coins":10}})";
    Show("LudoPlay");
    gs->offlineMode = true;
    // This flag marks a game played on the device. It makes the dispatcher leave the screen and
    // the seat alone, where the same reply otherwise resets the seat to -1 and opens the lobby.
    gs->localTable = true;
    gs->userinfo.Player_Seat = 2;
    Receive(sp);
    Settle();
    EXPECT_EQ(world().screenName(), "LudoPlay");
    EXPECT_EQ(gs->userinfo.Player_Seat, 2);
    EXPECT_FALSE(gs->offlineMode);
    EXPECT_TRUE(Logged("toast: The game server is back"));

    gs->localTable = false;
    gs->offlineMode = true;
    Show("Dashboard");
    // Moves away from the lobby, so that finding "Dashboard" at the end proves that the reply
    // switched to it.
    world().LoadScreenNow("SplashScreen");
    Receive(sp);
    Settle();
    EXPECT_EQ(world().screenName(), "Dashboard");
    EXPECT_FALSE(gs->offlineMode);
}

// A finished game's result stays on "RJTN"; once the next game is seated or rejoined, "RJTN"
// goes to the lobby again.
TEST_F(Dispatcher, TheNextGameForgetsTheLastResult) {
    // Either message starts a new game for the player: being seated at a table, or getting the
    // snapshot of a rejoin. Both must clear isWD as they arrive.
    for (const char* next : {R"({"en":"GTI","data":{"uid":"u-1"}})",
                             R"({"en":"RJT_GTI","data":{"fromPlay":true,"gameType":"normal"}})"}) {
        Show("LudoPlay");
        Receive(R"({"en":"WD","data":{"players":[]}})");
        ASSERT_TRUE(receiver->isWD);
        Receive(next);
        EXPECT_FALSE(receiver->isWD) << next;
        // Puts the table back on screen, so that the lobby at the end can only come from the
        // "RJTN".
        Show("LudoPlay");
        Receive(R"({"en":"RJTN","data":{}})");
        Settle();
        EXPECT_EQ(world().screenName(), "Dashboard") << next;
    }
}

TEST_F(Dispatcher, RejoinSnapshotLoadsTheTableOnlyWhenNotAskedFromPlay) {
    struct Case {
        const char* data;
        GS::GameType type;
        const char* screenAfter;
        // Start of the log line with which the chosen rejoin routine reports its failure; it tells
        // the two routines apart.
        const char* routine;
    };
    // With "fromPlay" true the screen stays as it is. The text "false" counts as false, and the
    // unknown type "other" falls back to ONLINE and the table with dice. The full rejoins carry
    // the signed-in "u-1", since a snapshot for another user is refused before it loads a table.
    const Case cases[] = {
        {R"({"fromPlay":true,"gameType":"normal"})", GS::GameType::ONLINE, "Dashboard",
         "setReconnect_RJTGTI_WhenReconnectFromPlaying : "},
        {R"({"fromPlay":"false","gameType":"normal","uid":"u-1"})", GS::GameType::ONLINE,
         "LudoPlay", "RJT_GTI_SET : "},
        {R"({"fromPlay":false,"gameType":"private","uid":"u-1"})", GS::GameType::PLAYWITHFRIENDS,
         "LudoPlay", "RJT_GTI_SET : "},
        {R"({"fromPlay":false,"gameType":"diceLess","uid":"u-1"})", GS::GameType::DICELESS,
         "LudoPlayDiceLess", "RJT_GTI_SET : "},
        {R"({"fromPlay":false,"gameType":"other","uid":"u-1"})", GS::GameType::ONLINE, "LudoPlay",
         "RJT_GTI_SET : "},
    };
    for (const Case& c : cases) {
        Show("Dashboard");
        gs->gameType = GS::GameType::DICELESS;
        gs->isMUKAnimation = true;
        gs->isAppPause = true;
        receiver->ReceiveData(Json{{"en", "RJT_GTI"}, {"data", Json::parse(c.data)}});
        EXPECT_EQ(gs->gameType, c.type) << c.data;
        // Read before any frame has run: the move animation flag is cleared on arrival, not by the
        // routine that follows.
        EXPECT_FALSE(gs->isMUKAnimation);
        Settle();
        EXPECT_EQ(world().screenName(), c.screenAfter) << c.data;
        // The routine ran (the full rejoin after its 1 s wait): these bare payloads fail there,
        // logged under the routine's name, and the pause ends in every case.
        StepSeconds(1);
        EXPECT_TRUE(Logged(c.routine)) << c.data;
        EXPECT_FALSE(gs->isAppPause) << c.data;
    }
}

TEST_F(Dispatcher, PowerEmptyOnlyForTheOwnSeatOnTheDiceTable) {
    const char* alert = "AlertPopUP.OnReceiveAlertMessage";
    Show("LudoPlay");
    // The two messages that must stay silent each break one condition: seat 2 is not the own seat,
    // and the lobby is not the dice table. The third meets both, with its seat sent as the text
    // "0".
    Receive(R"({"en":"POWEREMPTY","data":{"si":2,"msg":"No power"}})");
    EXPECT_FALSE(Logged(alert));
    Show("Dashboard");
    Receive(R"({"en":"POWEREMPTY","data":{"si":0,"msg":"No power"}})");
    EXPECT_FALSE(Logged(alert));
    Show("LudoPlay");
    Receive(R"({"en":"POWEREMPTY","data":{"si":"0","msg":"No power"}})");
    EXPECT_TRUE(Logged(alert));
    EXPECT_TRUE(Logged("LudoDice.resetDiceProperty"));
}

TEST_F(Dispatcher, ConnectionInfoClosesTheOverlayOnlyInTheLobby) {
    Show("LudoPlay");
    loading->OpenLoadingScreen("Reconnecting..");
    // On the table the open overlay belongs to a rejoin, and the rejoin's own answer closes it, so
    // this message must leave it open.
    Receive(R"({"en":"IC","data":{}})");
    EXPECT_TRUE(loading->IsOpen());
    Show("Dashboard");
    Receive(R"({"en":"IC","data":{}})");
    EXPECT_FALSE(loading->IsOpen());
}

TEST_F(Dispatcher, ReadyToStartClosesTheOverlayOnAnyScreen) {
    for (const char* screen : {"Dashboard", "LudoPlay"}) {
        Show(screen);
        loading->OpenLoadingScreen("Please wait..");
        Receive(R"({"en":"RTS","data":{}})");
        EXPECT_FALSE(loading->IsOpen()) << screen;
    }
}

TEST_F(Dispatcher, CoinUpdateAndTableSwitch) {
    Receive(R"({"en":"UC","data":{"coins":"2500"}})");
    EXPECT_DOUBLE_EQ(gs->userinfo.Chips, 2500);

    // A private table gets no switch, so the start-up screen stays. The other two types each load
    // their own table screen.
    gs->gameType = GS::GameType::PLAYWITHFRIENDS;
    Receive(R"({"en":"PSCO","data":{}})");
    Settle();
    EXPECT_EQ(world().screenName(), "SplashScreen");
    gs->gameType = GS::GameType::ONLINE;
    Receive(R"({"en":"PSCO","data":{}})");
    Settle();
    EXPECT_EQ(world().screenName(), "LudoPlay");
    gs->gameType = GS::GameType::DICELESS;
    Receive(R"({"en":"PSCO","data":{}})");
    Settle();
    EXPECT_EQ(world().screenName(), "LudoPlayDiceLess");
}

TEST_F(Dispatcher, OwnSeatRemovedForTimingOutShowsTheTimedOutPanel) {
    Show("LudoPlay");
    // The test adds the panel itself, under the exact name the handler looks for, and hides it
    // with a scale of 0; a scale of 1 means shown.
    engine::Node* panel = world().screenRoot().AddChild("timeOutUSer");
    panel->scale = {0, 0, 0};
    // The panel needs the own seat and a set "LFMM" together. Seat 2 with the key, seat 0 without
    // it and seat 0 with null all leave it hidden; only the last message meets both conditions.
    Receive(R"({"en":"LT","data":{"si":2,"LFMM":1}})");
    EXPECT_EQ(panel->scale.x, 0);
    Receive(R"({"en":"LT","data":{"si":0}})");
    EXPECT_EQ(panel->scale.x, 0);
    loading->OpenLoadingScreen("Please wait..");
    Receive(R"({"en":"LT","data":{"si":0,"LFMM":null}})");  // a null is no key
    EXPECT_EQ(panel->scale.x, 0);
    Receive(R"({"en":"LT","data":{"si":0,"LFMM":true}})");
    EXPECT_EQ(panel->scale.x, 1);
    EXPECT_FALSE(loading->IsOpen());
}

TEST_F(Dispatcher, UnknownOrMissingEventNamesAreIgnored) {
    Show("Dashboard");
    gs->userinfo.Chips = 7;
    // Each object carries 1 coin, so any of them taken for a "UC" would change the balance of 7.
    // Names are matched exactly, which rules out "uc", and messages that are not objects have to
    // be passed over without an exception.
    for (const char* msg :
         {R"({"en":"NOPE","data":{"coins":1}})", R"({"en":"uc","data":{"coins":1}})",
          R"({"data":{"coins":1}})", R"({"en":"","data":{"coins":1}})",
          R"({"en":null,"data":{"coins":1}})", R"([1,2])", R"("UC")"})
        Receive(msg);
    EXPECT_EQ(gs->userinfo.Chips, 7);
}

TEST_F(Dispatcher, AFailingHandlerKeepsWhatItSetAndLaterMessagesStillWork) {
    gs->userinfo.Chips = 5;
    gs->userinfo.Player_Seat = 3;
    // A sign-in reply is read whole first: one without coins changes nothing.
    Receive(R"({"en":"SP","data":{"tbid":"","_id":"u-2","ult":"guest","un":"Bo","pp":"p"}})");
    EXPECT_EQ(gs->userinfo.ID, "u-1");
    EXPECT_EQ(gs->userinfo.Name, "");
    EXPECT_EQ(gs->userinfo.Chips, 5);
    EXPECT_EQ(gs->userinfo.Player_Seat, 3);
    // Nothing reaches the device's storage either, so a later start does not find the id of a
    // sign-in that was not accepted.
    EXPECT_FALSE(prefs().HasKey("UID"));
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "SP"));
    Settle();
    EXPECT_EQ(world().screenName(), "SplashScreen");

    Receive(R"({"en":"LT","data":{}})");  // no seat: stops after closing the overlay
    // "evenPower" is a good number, but "oddPower" is not, and one unreadable field keeps the
    // whole update from the counters.
    Receive(R"({"en":"POWERSTABLE","data":{"evenPower":1,"oddPower":"x"}})");
    EXPECT_FALSE(Logged("GameManager.updateDicePowerCounter"));
    Receive(R"({"en":"UC","data":{"coins":12}})");
    EXPECT_EQ(gs->userinfo.Chips, 12);
}

// What an area's handler of "UC" saw. The routes outlive a test: the handler and the step look
// at it only while a test has set it.
struct AreaProbe {
    bool pass = true;          // what the area's before-step answers
    std::vector<double> seen;  // the balance already set when the handler ran, per call
};
// Null outside the test below, which leaves the registered handler and step without effect on the
// other "UC" messages of this program.
AreaProbe* probe = nullptr;

TEST_F(Dispatcher, AnAreasHandlerRunsAfterTheDispatchersStepAndOnlyForARecordThatRead) {
    // A local static is initialised once per process, so running the test again does not register
    // the routes a second time.
    static const bool registered = [] {
        routes::Before("UC", [] { return !probe || probe->pass; });
        routes::On<messages::CoinsChanged>([](const messages::CoinsChanged& c) {
            // Stores -1 if the balance does not yet match the message, so the expected 99 proves
            // both that the handler ran and that the dispatcher's own step came first.
            if (probe) probe->seen.push_back(GS::Inst->userinfo.Chips == c.coins ? c.coins : -1);
        });
        return true;
    }();
    ASSERT_TRUE(registered);
    AreaProbe p;
    probe = &p;
    Show("Dashboard");
    Receive(R"({"en":"UC","data":{"coins":99}})");
    Receive(R"({"en":"UC","data":{"coins":"many"}})");  // does not read: no handler runs
    EXPECT_TRUE(Logged("UC : "));
    p.pass = false;
    // The before-step now answers false, which stops the dispatcher's step too: the balance stays
    // 99 and not 5.
    Receive(R"({"en":"UC","data":{"coins":5}})");  // stopped before any step of its own
    // The probe points to a local variable, so it has to be reset before the test returns.
    probe = nullptr;
    EXPECT_EQ(p.seen, std::vector<double>{99});
    EXPECT_EQ(gs->userinfo.Chips, 99);
}

}  // namespace
}  // namespace client::test
