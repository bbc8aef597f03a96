/*
 * Drives the table screen through its manager: seats, counters, button names, server results and
 * timed popups. The tests call a handler, step the world by hand where something takes time, then
 * read the scale, text and sprite of the nodes, where scale 1 means shown and 0 hidden. Requests,
 * loading messages and alerts are read from the table services' trace, which keeps them in call
 * order, so an exact comparison also shows that nothing else was traced.
 */
#include <set>

#include "client/net/messages/decode.h"
#include "client/table/table_state.h"
#include "table_fixture.h"

namespace client::testing {
namespace {

using Json = GameManager::Json;

// Adds nothing to TableTest and only gives these tests a suite name of their own.
class TableScreen : public TableTest {};

// The list starts at the player's own seat and wraps round: entry i holds seat (2 + i) % 4. Seat 0
// is therefore the third entry, on the node "Player3".
TEST_F(TableScreen, OwnSeatTwoShowsSeatsTwoThreeZeroOne) {
    gm()->SetPlayerSeatIndex(2);
    std::vector<int> seats;
    for (Players* p : gm()->player_list) seats.push_back(p->SeatIndex);
    EXPECT_EQ(seats, (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(gm()->GetPlayerSetIndex(0)->node()->name(), "Player3");
    EXPECT_EQ(gm()->GetPlayerSetIndex(9), nullptr);
    EXPECT_EQ(gm()->getSeatIndexFromHomePlayerTokenColor("blue"), 2);
    EXPECT_EQ(gm()->getSeatIndexFromHomePlayerTokenColor("purple"), -1);
    // The player's own panel is blue whichever seat it has, so colours follow the place on the
    // screen and not the seat number.
    EXPECT_EQ(gm()->player_list[0]->tokenColor, "blue");
    EXPECT_EQ(gm()->player_list[0]->Dice->node()->name(), "Dice");
}

TEST_F(TableScreen, PowerCountersAndThePrizeOfATwoSeatTable) {
    // A negative count is shown as zero: -1 gives "0x".
    gm()->updateDicePowerCounter(3, 0, -1, 12);
    EXPECT_EQ(gm()->evenTxt->text, "3x");
    EXPECT_EQ(gm()->oddTxt->text, "0x");
    EXPECT_EQ(gm()->highTxt->text, "0x");
    EXPECT_EQ(gm()->lowTxt->text, "12x");

    // The prize is the entry value times the number of seats, 500 * 2 = 1000, with the seat count
    // read from a string.
    gs().bootData.bootValue = 500;
    gs().gameinfo.maxPlayer = "2";
    gs().gameinfo.winScoreValue = "60";
    gm()->updateWinPrizeTargetPoints();
    EXPECT_EQ(gm()->WinPrizeText->text, "1000");
    EXPECT_EQ(gm()->TargetPointText->text, "60");
    EXPECT_EQ(gm()->WinPrizeObject->scale.x, 1);
    EXPECT_EQ(gm()->TargetPointObject->scale.x, 1);
}

TEST_F(TableScreen, TogglesFlipTheStoredSettingAndItsPicture) {
    // A stored value other than 0 or 1 counts as on, so the first tap stores 0 and the second 1.
    settings_->SetInt("SOUND", 2);
    gm()->onClickButtons("Sound");
    EXPECT_EQ(settings_->GetInt("SOUND"), 0);
    EXPECT_EQ(gm()->soundState->sprite, "toggle_off");
    gm()->onClickButtons("Sound");
    EXPECT_EQ(settings_->GetInt("SOUND"), 1);
    EXPECT_EQ(gm()->soundState->sprite, "toggle_on");
    gm()->onClickButtons("Vibration");
    EXPECT_EQ(settings_->GetInt("VIBRATE"), 1);

    // Changes the setting behind the screen's back. Opening the exit popup must read both settings
    // again, or the vibration picture would stay as the last tap left it.
    settings_->SetInt("VIBRATE", 0);
    gm()->onClickButtons("exit");
    EXPECT_EQ(gm()->exitPopUp->scale.x, 1);
    EXPECT_EQ(gm()->soundState->sprite, "toggle_on");
    EXPECT_EQ(gm()->vibrationState->sprite, "toggle_off");
    gm()->onClickButtons("exitNo");
    EXPECT_EQ(gm()->exitPopUp->scale.x, 0);
}

TEST_F(TableScreen, TheResultShowsRankScoreAndPrizeAfterTheWait) {
    gs().userinfo.ID = "me";
    // Scores and prizes come both as numbers and as strings, and both must reach the texts.
    auto data = Json::parse(R"({"players": [
        {"ui": {"_id": "u1"}, "score": 80, "prize": 100},
        {"ui": {"_id": "me"}, "score": "45", "prize": "20"}]})");
    gm()->OnReceiveWinnerevent(messages::DecodeWinnerDeclared(data));
    EXPECT_TRUE(table_services::Traced("LOADING Please wait...finishing the game!!"));
    // The result is still hidden after 1.7 s and shown by 1.9 s, so the wait has to end between
    // the two.
    StepSeconds(1.7);
    EXPECT_EQ(gm()->ResultScreen->scale.x, 0);
    StepSeconds(0.2);
    EXPECT_EQ(gm()->ResultScreen->scale.x, 1);
    // The title depends on whether the player's own id comes first in the list. Here "me" is
    // second, so it reads "Loser" with that entry's own score and prize.
    EXPECT_EQ(gm()->ResultTitle->sprite, "Loser");
    EXPECT_EQ(gm()->ResultScore->text, "45");
    EXPECT_EQ(gm()->ResultReward->text, "20");
    EXPECT_TRUE(table_services::Traced("AD gameComplete"));
    // The rank rows list the finishing order.
    EXPECT_EQ(world_->FindNode("RankPrize1")->GetComponent<engine::Text>()->text, "100");
    EXPECT_EQ(world_->FindNode("RankPrize2")->GetComponent<engine::Text>()->text, "20");
    // Only two players are in the result, so the third row's prize is empty text.
    EXPECT_EQ(world_->FindNode("RankPrize3")->GetComponent<engine::Text>()->text, "");

    data["players"][0]["ui"]["_id"] = "me";
    data["players"][1]["ui"]["_id"] = "u2";
    gm()->OnReceiveWinnerevent(messages::DecodeWinnerDeclared(data));
    StepSeconds(1.9);
    EXPECT_EQ(gm()->ResultTitle->sprite, "Winner");
    EXPECT_EQ(gm()->ResultScore->text, "80");

    // The player's own id is missing from this result. The title falls back to "Loser", while the
    // score keeps the 80 of the result before it.
    gm()->OnReceiveWinnerevent(
        messages::DecodeWinnerDeclared(Json::parse(R"({"players": [{"ui": {"_id": "x"}}]})")));
    StepSeconds(1.9);
    EXPECT_EQ(gm()->ResultTitle->sprite, "Loser");
    EXPECT_EQ(gm()->ResultScore->text, "80");
}

// A two-seat result has two rows, and nothing of the empty ones shows (no info buttons either);
// a result on a device several people share names its winner.
TEST_F(TableScreen, TheResultShowsTheRowsItHasAndNamesTheWinnerOnASharedDevice) {
    // Looks only below the result screen and at the node's own scale. A node that does not exist
    // counts as not shown.
    auto shown = [this](const std::string& name) {
        engine::Node* n = gm()->ResultScreen->Find(name);
        return n && n->scale.x == 1;
    };
    gs().userinfo.ID = "me";
    gm()->OnReceiveWinnerevent(messages::DecodeWinnerDeclared(Json::parse(R"({"players": [
        {"ui": {"_id": "u1", "un": "Riya"}, "score": 80, "prize": 100},
        {"ui": {"_id": "me", "un": "Asha"}, "score": "45", "prize": "0"}]})")));
    StepSeconds(1.9);
    // The empty part leaves just the row number, so the nodes named "1" to "4" are checked as
    // well.
    for (const char* part : {"RankRow", "RankName", "RankPlayer", "RankPrize", ""}) {
        for (int row : {1, 2}) EXPECT_TRUE(shown(part + std::to_string(row))) << part << row;
        for (int row : {3, 4}) EXPECT_FALSE(shown(part + std::to_string(row))) << part << row;
    }
    EXPECT_TRUE(shown("ResultTitle"));
    EXPECT_FALSE(shown("ResultWinner"));

    // Two seats belong to people on this device, so the result names the first entry's player
    // instead of judging a single user. The local user is second in the list and would otherwise
    // be told of a loss.
    gs().localTable = true;
    gs().localSeats = {0, 2};
    gs().localUserId = "seat0";
    gm()->OnReceiveWinnerevent(messages::DecodeWinnerDeclared(Json::parse(R"({"players": [
        {"ui": {"_id": "seat2", "un": "Player 2"}, "score": 30, "prize": "0"},
        {"ui": {"_id": "seat0", "un": "Player 1"}, "score": 12, "prize": "0"},
        {"ui": {"_id": "seat1", "un": "Computer"}, "score": 3, "prize": "0"}]})")));
    StepSeconds(1.9);
    EXPECT_FALSE(shown("ResultTitle")) << "no \"YOU WON!\" for a table of several people";
    EXPECT_TRUE(shown("ResultWinner"));
    EXPECT_EQ(gm()->ResultWinner->text, "Player 2 won!");
    // The third row was hidden by the two-player result above and has to come back for three
    // entries.
    EXPECT_TRUE(shown("RankRow3"));
    EXPECT_FALSE(shown("RankRow4"));
}

TEST_F(TableScreen, ButtonsOutsideTheTableOnlyClickAndExitGoesToTheLobby) {
    // Sound has to be on for the clicks to be counted. An unknown name and an empty one each play
    // the click and reach no service.
    settings_->SetInt("SOUND", 1);
    gm()->onClickButtons("nothing");
    gm()->onClickButtons("");
    EXPECT_EQ(Sounds("ButtonClick"), 2);
    EXPECT_TRUE(table_services::Trace().empty());

    bool lobby = false;
    world_->RegisterScreen("Dashboard", [&](engine::Node&) { lobby = true; });
    gm()->onClickButtons("exitYes");
    EXPECT_EQ(table_services::Trace(), (std::vector<std::string>{"LT", "LOADING Please wait.."}));
    EXPECT_EQ(CountLog("Load DashBoard scene from playing --:: "), 1);
    StepSeconds(0.3);
    EXPECT_TRUE(lobby);
    EXPECT_EQ(world_->screenName(), "Dashboard");
}

TEST_F(TableScreen, RefreshAsksToRejoin) {
    gs().userinfo.ID = "u9";
    gm()->onClickButtons("refresh");
    // The rejoin request carries the user's id, and the loading message is put up before it is
    // sent.
    EXPECT_EQ(table_services::Trace(),
              (std::vector<std::string>{"LOADING Reconnecting..", "RJT u9 normal true"}));
}

TEST_F(TableScreen, TheInviteViewOfATwoSeatPrivateTable) {
    gs().MaxPlayer = 2;
    gs().inviteRoomCode = "AB12C";
    gs().playWithFriendShareInviteLink = "https://example.invalid/j";
    gm()->setinvitePlayer();
    // With two seats the opponent sits opposite, at entry 2 of the list, and the side seat at
    // entry 1 is hidden.
    EXPECT_EQ(gm()->player_list[2]->node()->scale.x, 1);
    EXPECT_EQ(gm()->player_list[1]->node()->scale.x, 0);
    EXPECT_EQ(gm()->inviteScreen->scale.x, 1);
    EXPECT_EQ(world_->FindNode("InviteBG")->scale.x, 1);
    EXPECT_EQ(world_->FindNode("ShareBG")->scale.x, 0);
    EXPECT_EQ(gm()->waitForOtherPlayer->scale.x, 1);
    // Invite swaps the two backgrounds: ShareBG appears and InviteBG goes.
    gm()->onClickButtons("Invite");
    EXPECT_EQ(world_->FindNode("ShareBG")->scale.x, 1);
    EXPECT_EQ(world_->FindNode("InviteBG")->scale.x, 0);
    gm()->onClickButtons("CopyInviteCode");
    gm()->onClickButtons("WatsappShare");
    // Copying puts the bare room code on the clipboard and then shows a toast. The share text is
    // built from the same code and the link set above.
    EXPECT_EQ(table_services::Trace(),
              (std::vector<std::string>{
                  "CLIPBOARD AB12C", "TOAST",
                  "WHATSAPP Get Ready and Join me on Quillex. Let the Ludo Rounds Begin. Your code "
                  "is: AB12C. Click here to join and play  https://example.invalid/j"}));
    gm()->closeInvitebuttons();
    EXPECT_EQ(gm()->inviteScreen->scale.x, 0);
    EXPECT_EQ(gm()->waitForOtherPlayer->scale.x, 0);
}

TEST_F(TableScreen, TheEntryFeeCoinsFlyAndThePrizePopupComesAndGoes) {
    struct Case {
        const char* seats;
        size_t coins;
    } cases[] = {{"4", 45}, {"2", 27}};
    // Two more seats add 18 coins, nine for each seat.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seats);
        TearDown();
        SetUp();
        gs().gameinfo.maxPlayer = c.seats;
        gs().gameType = GS::GameType::ONLINE;
        gm()->setBootAnimation();
        size_t made = 0, most = 0;
        engine::Node* ui = world_->FindNode("UI");
        // Runs 360 frames, six seconds at 60 frames a second, which leaves time for the coins and
        // the popup to finish. The counting comes before the step, so pass f sees the table after
        // f steps.
        for (int f = 0; f < 60 * 6; ++f) {
            size_t now = 0;
            for (const auto& ch : ui->children()) {
                if (ch->name() != "ChipsPrefab" || ch->IsDestroyed()) continue;
                ++now;
                // A coin seen for the first time is marked (node addresses are reused).
                if (ch->alpha == 1) {
                    ++made;
                    ch->alpha = 0.999f;
                }
            }
            most = std::max(most, now);
            // Frame 186 is about 3.1 s in, when the popup must be open. By the end of the loop it
            // must have closed again.
            if (f == 60 * 3 + 6) {
                EXPECT_EQ(gm()->winTargetPopup->scale.x, 1);
            }
            Step();
        }
        EXPECT_EQ(made, c.coins);
        EXPECT_LE(most, 4u * 6u);  // each coin lives 0.72 s: six of a stream at once at most
        EXPECT_EQ(gm()->winTargetPopup->scale.x, 0);
        // Unlike the count in the loop, this one includes coins already marked as destroyed, so
        // none may even be waiting for removal.
        size_t left = 0;
        for (const auto& ch : ui->children()) left += ch->name() == "ChipsPrefab";
        EXPECT_EQ(left, 0u);
    }
}

TEST_F(TableScreen, TheTurnSkipPopupOpensAndClosesAndTheThirdSkipWarns) {
    gm()->TurnSkipPopup();
    // The popup grows to its size over time, so the scale is compared with a small tolerance.
    // After 2.6 s in all it is back at exactly 0.
    StepSeconds(0.6);
    EXPECT_NEAR(gm()->turnSkipPopup->scale.x, 1, 1e-4);
    StepSeconds(2.0);
    EXPECT_EQ(gm()->turnSkipPopup->scale.x, 0);
    gm()->showAlertOnTurnSkip();
    // The loading message is closed before the alert is shown. The skip popup above left no entry
    // of its own in the trace.
    EXPECT_EQ(table_services::Trace(),
              (std::vector<std::string>{"LOADING CLOSE",
                                        "ALERT You\u2019ll get kicked out after next turn skip"}));
}

}  // namespace
}  // namespace client::testing

namespace client::testing {
namespace {

TEST_F(TableScreen, TheAutomationStateShowsTokensAndPanels) {
    // Two seated players give 8 tokens, four each, while the state still lists all four panels.
    SeatPlayers(0, {0, 2});
    Json state = TableStateJson();
    EXPECT_EQ(state["tokens"].size(), 8u);
    EXPECT_EQ(state["tokens"][0]["name"], "B1");
    EXPECT_EQ(state["tokens"][0]["MovementStep"], 1);
    EXPECT_EQ(state["panels"].size(), 4u);
    EXPECT_EQ(state["panels"][2]["tokenColor"], "green");
    EXPECT_EQ(state["gamePlaystep"], "None");
    // Once a screen without a table is loaded, the state is null rather than an object with empty
    // lists.
    world_->RegisterScreen("Empty", [](engine::Node&) {});
    world_->LoadScreenNow("Empty");
    EXPECT_TRUE(TableStateJson().is_null());
}

}  // namespace
}  // namespace client::testing

namespace client::testing {
namespace {

TEST_F(TableScreen, EveryButtonOfTheScreensHandlerIsOnTheScreenUnderItsName) {
    // These names are the strings that onClickButtons tells buttons apart by, so a node renamed in
    // the layout would leave its action out of reach.
    const char* names[] = {"exit",        "exitNo",         "exitYes",         "exittimrOutUser",
                           "refresh",     "network",        "Sound",           "Vibration",
                           "OpenPowerUp", "ClosePowerUp",   "OpenTargetPoint", "CloseTargetPoint",
                           "Invite",      "CopyInviteCode", "Defaultshare",    "WatsappShare"};
    for (const char* n : names) {
        engine::Node* node = world_->FindNode(n);
        // An assert, because the next line uses the node. The first missing name ends the test.
        ASSERT_NE(node, nullptr) << n;
        EXPECT_NE(node->GetComponent<engine::Button>(), nullptr) << n;
    }
    // Every panel has a node called "Dice", so the search starts from the player's node and not
    // from the world.
    for (const char* n : {"Player1", "Player2", "Player3", "Player4"})
        EXPECT_NE(world_->FindNode(n)->Find("Dice")->GetComponent<LudoDice>(), nullptr) << n;
    for (const char* n : {"evenRoll", "oddRoll", "highRoll", "lowRoll"})
        EXPECT_NE(world_->FindNode(n)->GetComponent<engine::Button>(), nullptr) << n;
    for (const char* n :
         {"Board", "MC", "AllPlayer", "ExitToLobby", "TurnSkip", "InviteFriendsScreen", "InviteBG",
          "ShareBG", "CodeBG", "UI", "ResultScreen", "PowerUpInformationPopup", "winTargetPopup"})
        EXPECT_NE(world_->FindNode(n), nullptr) << n;
    // Only the dice-less table has the information nodes, so their absence is checked before that
    // layout is loaded in place of this one.
    EXPECT_EQ(world_->FindNode("Information"), nullptr);
    LoadTable("LudoPlayDiceLess");
    for (const char* n : {"Information", "closeInformation", "numberSequencePanel"})
        EXPECT_NE(world_->FindNode(n), nullptr) << n;
}

}  // namespace
}  // namespace client::testing
